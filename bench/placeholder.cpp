// An empty program that does nothing and returns zero.
int main(){}
