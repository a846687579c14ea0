// The module file carries the editor's resources and the GUI library's icon fonts byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<char> readWholeFile (const std::string& path)
{
    // Binary mode keeps the bytes as they are. A missing file gives an empty vector, which the
    // asserts below catch.
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

const std::vector<char>& moduleBytes()
{
    // The module is read once and shared by every case.
    static const auto bytes = readWholeFile (TAMSEL_VST3_MODULE);
    return bytes;
}

class BundleResource : public ::testing::TestWithParam<std::string> {};

TEST_P (BundleResource, ModuleContainsTheFileUnchanged)
{
    const auto expected = readWholeFile (GetParam());
    ASSERT_FALSE (expected.empty()) << GetParam();
    ASSERT_FALSE (moduleBytes().empty()) << TAMSEL_VST3_MODULE;

    // The file must appear as one unbroken run of bytes somewhere in the module.
    const auto found = std::search (moduleBytes().begin(), moduleBytes().end(), expected.begin(), expected.end());
    EXPECT_NE (found, moduleBytes().end()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P (Vst3ModuleFile, BundleResource, ::testing::Values (
    std::string (TAMSEL_RESOURCES_DIR "/interface.xml"),
    std::string (TAMSEL_RESOURCES_DIR "/BankGothic.ttf"),
    std::string (TAMSEL_RESOURCES_DIR "/Roboto-Regular.ttf"),
    std::string (TAMSEL_RESOURCES_DIR "/Roboto-Bold.ttf"),
    std::string (TAMSEL_RESOURCES_DIR "/Header.png"),
    std::string (TAMSEL_FONTAUDIO_TTF),
    std::string (TAMSEL_FORKAWESOME_TTF)),
    [] (const ::testing::TestParamInfo<std::string>& param)
    {
        // Test names allow only letters, digits and underscores: "Roboto-Regular.ttf" becomes
        // "Roboto_Regular_ttf". A path without '/' keeps its whole name.
        auto name = param.param.substr (param.param.find_last_of ('/') + 1);
        std::replace_if (name.begin(), name.end(), [] (char c) { return ! std::isalnum ((unsigned char) c); }, '_');
        return name;
    });
} // namespace
