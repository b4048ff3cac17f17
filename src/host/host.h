#pragma once
// The desktop program's access to the machine: files by path, the file named on the command
// line, and the per-user data store.

namespace cellora {}
