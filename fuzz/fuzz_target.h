#pragma once
// A fuzz target is written once and built two ways: as a libFuzzer program (scripts/fuzz.sh
// builds fuzz_NAME), and into the test suite with CELLORA_FUZZ_REPLAY, where every input kept
// under tests/fixtures/fuzz/NAME/ is run through it again. A broken contract aborts under the
// fuzzer, which keeps the input, and throws FuzzFailure in the suite, which names it.
//
//     FUZZ_TARGET(csv_reader) { ... FUZZ_CHECK(condition); ... return 0; }

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace cellora::fuzz {

using Target = int (*)(const uint8_t* data, std::size_t size);

struct FuzzFailure : std::logic_error {
    using std::logic_error::logic_error;
};

inline std::map<std::string, Target>& targets() {
    static std::map<std::string, Target> all;
    return all;
}

struct Registration {
    Registration(const char* name, Target target) { targets()[name] = target; }
};

[[noreturn]] inline void broken(const char* what) {
#ifdef CELLORA_FUZZ_REPLAY
    throw FuzzFailure(what);
#else
    (void)what;
    std::abort();
#endif
}

}  // namespace cellora::fuzz

#define FUZZ_STRINGIFY2(x) #x
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            ::cellora::fuzz::broken(#condition " (" __FILE__ ":" FUZZ_STRINGIFY(__LINE__) ")"); \
        }                                                                                       \
    } while (false)

#ifdef CELLORA_FUZZ_REPLAY
#define FUZZ_TARGET(name)                                                             \
    static int fuzz_##name(const uint8_t* data, std::size_t size);                    \
    static const ::cellora::fuzz::Registration registered_##name(#name, fuzz_##name); \
    static int fuzz_##name(const uint8_t* data, std::size_t size)
#else
#define FUZZ_TARGET(name) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
#endif
