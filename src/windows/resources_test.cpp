// kvilta.rc as it is compiled into a program: the version resource, the application
// manifest and the icon, read back from this test program, which links the same resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/config.hpp"
#include "host/files.hpp"

namespace {

// Finds the resource with id 1 of the given type in the running executable. The view points into
// the loaded module, so nothing is freed, and a missing resource gives an empty view for the
// caller to assert on.
std::string_view resource(const wchar_t* type) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), type);
    if (!found) return {};
    return {static_cast<const char*>(LockResource(LoadResource(nullptr, found))), SizeofResource(nullptr, found)};
}

TEST(WindowsResources, TheVersionResourceNamesTheProgramAndItsVersion) {
    wchar_t self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    // The size call returns 0 on failure, which leaves the vector empty and stops the test at the
    // next assertion.
    std::vector<char> info(GetFileVersionInfoSizeW(self, nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()));
    // The query yields a pointer into `info`, so that buffer must outlive each call. For strings
    // `length` counts characters with the terminating null, hence the minus one. An absent name
    // gives an empty string, which shows up as a failed comparison.
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
        if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) return std::string();
        return kvilta::files::to_utf8(std::filesystem::path(std::wstring(text, length ? length - 1 : 0)));
    };
    const auto& identity = kvilta::kConfig.identity;
    EXPECT_EQ(identity.product_name, value(L"ProductName"));
    EXPECT_EQ(identity.product_name, value(L"FileDescription"));
    EXPECT_EQ(identity.maker, value(L"CompanyName"));
    EXPECT_EQ(identity.version, value(L"ProductVersion"));
    EXPECT_EQ(identity.version, value(L"FileVersion"));
    EXPECT_EQ("kvilta.exe", value(L"OriginalFilename"));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts, high word first: 0x00010002 and 0x00030000 give "1.2.3".
    // The fourth part stays out of this string.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(identity.version, numbers);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
}

TEST(WindowsResources, TheManifestAsksForUtf8AndTheCommonControls) {
    const std::string_view manifest = resource(MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    // The opening tag is matched without its closing bracket, so attributes such as a namespace
    // may follow the name.
    EXPECT_NE(std::string_view::npos, manifest.find("<activeCodePage")) << manifest;
    EXPECT_NE(std::string_view::npos, manifest.find(">UTF-8</activeCodePage>")) << manifest;
    // Checks the manifest's effect on this running process, beyond its text.
    EXPECT_EQ(65001u, GetACP());
    EXPECT_NE(std::string_view::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""))
        << manifest;
    const std::string version = "version=\"" + std::string(kvilta::kConfig.identity.version) + ".0\"";
    EXPECT_NE(std::string_view::npos, manifest.find(version)) << manifest;
}

TEST(WindowsResources, TheIconHoldsEverySize) {
    // The icon group: a header of three 16-bit words, then one 14-byte entry per image.
    const std::string_view group = resource(MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // Reads a little-endian word. The unsigned casts keep bytes from 0x80 up from being
    // sign-extended.
    const auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(group[at]) | static_cast<unsigned char>(group[at + 1])
                                                                                 << 8);
    };
    // The third header word is the image count: six images need 6 + 14 * 6 = 90 bytes. Passing
    // this also keeps the loop below within the resource.
    ASSERT_EQ(group.size(), 6 + 14 * word(4));
    std::set<unsigned> sizes;
    for (std::size_t i = 0; i < word(4); ++i) {
        // An entry stores its width in one byte, so 256 is written as 0.
        const unsigned width = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ((std::set<unsigned>{16, 24, 32, 48, 64, 256}), sizes);
    for (const int size : {16, 32, 256}) {
        SCOPED_TRACE(size);
        // Loads through the system as well, since the group entries alone don't show that the
        // images can be used.
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
        ASSERT_NE(nullptr, icon);
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &parts));
        BITMAP bitmap{};
        GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        // GetIconInfo creates both bitmaps for the caller, and the icon was loaded without
        // LR_SHARED, so all three are released here.
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

}  // namespace
