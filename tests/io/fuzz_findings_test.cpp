// Every input kept under fixtures/fuzz/TARGET/ (what fuzzing found, and inputs built to reach
// the readers' limits) is run again through the fuzz target of that name, with all its checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fuzz/fuzz_target.h"
#include "io_test_util.h"

using namespace cellora;
namespace fs = std::filesystem;

TEST(FuzzFindings, EveryKeptInputPassesItsTargetsChecks) {
    const auto& targets = fuzz::targets();
    EXPECT_EQ(targets.size(), 8u);
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(CELLORA_FIXTURES "/fuzz")) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        const auto target = targets.find(name);
        ASSERT_NE(target, targets.end()) << "no fuzz target is named " << name;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() == ".md") continue;
            SCOPED_TRACE(name + "/" + file.path().filename().string());
            const std::string bytes = test::readBytes(file.path().string());
            try {
                target->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            } catch (const fuzz::FuzzFailure& e) {
                ADD_FAILURE() << e.what();
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}
