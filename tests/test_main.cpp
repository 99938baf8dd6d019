// The entry point of every test program. A folder's test files share one
// program; `--source=test_x.cpp` runs only the tests written in that file,
// which is how CTest runs each file as a test of its own:
//
//     tests/scope_tests --source=test_scopeview.cpp
//
// Without it the program runs every test of the folder (a --gtest_filter
// narrows them as usual). With it, only a negative filter (--gtest_filter=-A.B)
// may be given as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string_view BaseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Removes --source=NAME from the arguments and returns NAME (empty without it).
std::string TakeSourceArgument(int& argc, char** argv) {
    static constexpr std::string_view kOption = "--source=";
    std::string source;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kOption.size()) == kOption)
            source = std::string(arg.substr(kOption.size()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return source;
}

// The names of the tests written in `source`, as one positive gtest filter.
std::string FilterOfSource(std::string_view source) {
    std::string filter;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto* info = suite->GetTestInfo(j);
            if (BaseName(info->file()) != source) continue;
            if (!filter.empty()) filter += ':';
            filter += info->test_suite_name();
            filter += '.';
            filter += info->name();
        }
    }
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source = TakeSourceArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!source.empty()) {
        const std::string filter = FilterOfSource(source);
        if (filter.empty()) {
            std::fprintf(stderr, "%s: no test is written in %s\n", argv[0], source.c_str());
            return 2;
        }
        // The negative part of a filter on the command line still applies.
        const std::string given = GTEST_FLAG_GET(filter);
        const auto dash = given.find('-');
        const std::string positive = given.substr(0, dash);
        const std::string negative = dash == std::string::npos ? "" : given.substr(dash);
        if (!positive.empty() && positive != "*") {
            std::fprintf(stderr, "%s: --source and a positive --gtest_filter cannot be combined\n",
                         argv[0]);
            return 2;
        }
        GTEST_FLAG_SET(filter, filter + negative);
    }
    return RUN_ALL_TESTS();
}
