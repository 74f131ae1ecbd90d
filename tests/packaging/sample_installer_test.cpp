// Looks at the sample installer from Windows: the exact resources it and its embedded uninstaller
// carry, and what is in them.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/config.h"
#include "tests/support/test_paths.h"

namespace {

struct ModuleCloser {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

// Resource type -> names, integer ids written as "#<id>".
using ResourceSet = std::map<std::wstring, std::set<std::wstring>>;

std::wstring ResourceName(LPCWSTR name) {
  return IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
}

BOOL CALLBACK AddName(HMODULE, LPCWSTR type, LPWSTR name, LONG_PTR set) {
  (*reinterpret_cast<ResourceSet*>(set))[ResourceName(type)].insert(ResourceName(name));
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR set) {
  EnumResourceNamesW(module, type, AddName, set);
  return TRUE;
}

Module LoadImageFile(const std::wstring& path) {
  return Module(LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

ResourceSet Resources(HMODULE module) {
  ResourceSet set;
  EnumResourceTypesW(module, AddType, reinterpret_cast<LONG_PTR>(&set));
  return set;
}

std::string ResourceBytes(HMODULE module, int id, LPCWSTR type = RT_RCDATA) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

const std::wstring kRcdata = ResourceName(RT_RCDATA);
const std::wstring kGroupIcon = ResourceName(RT_GROUP_ICON);
const std::wstring kIcon = ResourceName(RT_ICON);
const std::wstring kManifest = ResourceName(RT_MANIFEST);

class SampleInstaller : public testing::Test {
 protected:
  void SetUp() override {
    installer_ = LoadImageFile(BuildPath(L"sample\\LirvoxSetup.exe"));
    ASSERT_TRUE(installer_) << "build the sample_installer target first; error " << GetLastError();
    std::string uninstaller = ResourceBytes(installer_.get(), 6);
    ASSERT_FALSE(uninstaller.empty());
    std::wstring path = ScratchDir() + L"\\uninstall.exe";
    ASSERT_TRUE(WriteBytes(path, uninstaller));
    uninstaller_ = LoadImageFile(path);
    ASSERT_TRUE(uninstaller_) << GetLastError();
  }

  // Both programs: icon group 3 with its icons, the manifest, and the four common resources.
  void ExpectCommonResources(HMODULE module, const std::set<std::wstring>& rcdata) {
    ResourceSet set = Resources(module);
    EXPECT_EQ(set.size(), 4u);  // RCDATA, GROUP_ICON, ICON, MANIFEST and nothing else
    EXPECT_EQ(set[kRcdata], rcdata);
    EXPECT_EQ(set[kGroupIcon], std::set<std::wstring>{L"#3"});
    EXPECT_EQ(set[kManifest], std::set<std::wstring>{L"#1"});

    // Every icon that the group names exists.
    std::string group = ResourceBytes(module, 3, RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    EXPECT_GE(count, 2u);
    EXPECT_EQ(set[kIcon].size(), count);
    for (WORD i = 0; i < count; ++i) {
      WORD id = *reinterpret_cast<const WORD*>(group.data() + 6 + 14 * i + 12);
      EXPECT_EQ(set[kIcon].count(L"#" + std::to_wstring(id)), 1u) << id;
    }
  }

  Module installer_;
  Module uninstaller_;
};

TEST_F(SampleInstaller, InstallerCarriesExactlyItsResources) {
  ExpectCommonResources(installer_.get(), {L"#6", L"#101", L"#102", L"#103", L"#104", L"#200"});
}

TEST_F(SampleInstaller, UninstallerIsTheProgramWithoutPayloadAndItself) {
  ExpectCommonResources(uninstaller_.get(), {L"#101", L"#102", L"#103", L"#104"});
  for (int id : {101, 102, 103, 104})
    EXPECT_EQ(ResourceBytes(uninstaller_.get(), id), ResourceBytes(installer_.get(), id)) << id;
}

TEST_F(SampleInstaller, PayloadIsIvAndWholeCipherBlocks) {
  std::string payload = ResourceBytes(installer_.get(), 200);
  ASSERT_GT(payload.size(), 32u);
  EXPECT_EQ((payload.size() - 16) % 16, 0u);
}

TEST_F(SampleInstaller, ConfigurationIsUtf16WithBomAndCrlf) {
  std::string bytes = ResourceBytes(installer_.get(), 101);
  ASSERT_EQ(bytes.size() % 2, 0u);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], L'\uFEFF');
  size_t loneCr = 0, loneLf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')) ++loneCr;
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) ++loneLf;
  }
  EXPECT_EQ(loneCr, 0u);
  EXPECT_EQ(loneLf, 0u);
  EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");

  // The list the installer will read is the sample's own.
  std::wstring source = Widen(ReadBytes(SourcePath(L"examples\\sample\\config.txt")));
  std::wstring files = ConfigLookup(source, L"发布", L"files", L"");
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(ConfigLookup(text, L"发布", L"files", L""), files);
  EXPECT_NE(text.find(L"\r\nfiles=" + files + L"\r\n"), std::wstring::npos);
  EXPECT_EQ(ConfigLookup(text, L"基本信息", L"name", L""), L"Lirvox");
}

TEST_F(SampleInstaller, PicturesArePng) {
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  for (HMODULE module : {installer_.get(), uninstaller_.get()}) {
    for (int id : {102, 103, 104}) EXPECT_EQ(ResourceBytes(module, id).substr(0, 8), signature) << id;
  }
}

TEST_F(SampleInstaller, ManifestAsksForNoElevation) {
  for (HMODULE module : {installer_.get(), uninstaller_.get()}) {
    std::string manifest = ResourceBytes(module, 1, RT_MANIFEST);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
  }
}

// Systems without SetProcessDpiAwarenessContext learn the per-monitor awareness only from here;
// each element counts only inside its own namespace.
TEST_F(SampleInstaller, ManifestDeclaresPerMonitorAwareness) {
  const char* const elements[] = {
      "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
      "PerMonitorV2, PerMonitor</dpiAwareness>",
  };
  for (HMODULE module : {installer_.get(), uninstaller_.get()}) {
    std::string manifest = ResourceBytes(module, 1, RT_MANIFEST);
    const size_t settings = manifest.find("<windowsSettings>");
    const size_t end = manifest.find("</windowsSettings>");
    ASSERT_NE(settings, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(manifest.find(elements[0]), settings) << "windowsSettings inside asm.v3 application";
    for (const char* element : {elements[1], elements[2]}) {
      const size_t at = manifest.find(element);
      EXPECT_NE(at, std::string::npos) << element;
      if (at != std::string::npos) {
        EXPECT_GT(at, settings) << element;
        EXPECT_LT(at, end) << element;
      }
    }
  }
}

}  // namespace
