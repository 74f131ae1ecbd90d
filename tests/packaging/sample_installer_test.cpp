// Looks at the sample installer from Windows: the exact resources it and its embedded uninstaller
// carry, and what is in them, including the version information Explorer's file properties show.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/config.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed load never reaches FreeLibrary.
// HMODULE is itself a pointer type, which is why the alias below strips one level of pointer.
struct ModuleCloser {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

// Resource type -> names, integer ids written as "#<id>".
using ResourceSet = std::map<std::wstring, std::set<std::wstring>>;

// A resource name is either a pointer to text or a small integer id held in the pointer value
// itself, which must not be dereferenced. MAKEINTRESOURCEW(6) becomes "#6"; a textual name is
// copied as it stands.
std::wstring ResourceName(LPCWSTR name) {
  return IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
}

// The LONG_PTR passed through by Windows is the address of the ResourceSet in Resources. Languages
// are not recorded, so a name present in two languages counts once.
BOOL CALLBACK AddName(HMODULE, LPCWSTR type, LPWSTR name, LONG_PTR set) {
  (*reinterpret_cast<ResourceSet*>(set))[ResourceName(type)].insert(ResourceName(name));
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR set) {
  EnumResourceNamesW(module, type, AddName, set);
  return TRUE;
}

// Maps the file for its resources only: no entry point runs and no imports are resolved. The
// result is null when the load fails.
Module LoadImageFile(const std::wstring& path) {
  return Module(LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

ResourceSet Resources(HMODULE module) {
  ResourceSet set;
  EnumResourceTypesW(module, AddType, reinterpret_cast<LONG_PTR>(&set));
  return set;
}

// Copies the bytes out, embedded zeros included, so the result does not depend on the module
// staying loaded. A missing resource gives an empty string, so callers for whom presence matters
// have to check for that.
std::string ResourceBytes(HMODULE module, int id, LPCWSTR type = RT_RCDATA) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// Spelled the way AddName writes its keys: RT_RCDATA is the integer 10, so this is "#10".
const std::wstring kRcdata = ResourceName(RT_RCDATA);
const std::wstring kGroupIcon = ResourceName(RT_GROUP_ICON);
const std::wstring kIcon = ResourceName(RT_ICON);
const std::wstring kManifest = ResourceName(RT_MANIFEST);
const std::wstring kVersion = ResourceName(RT_VERSION);

// The uninstaller is taken from resource 6 of the installer, and SetUp has to write it to a file
// before it can be mapped or queried by path. A failed assertion in SetUp skips the test body.
class SampleInstaller : public testing::Test {
 protected:
  void SetUp() override {
    installer_ = LoadImageFile(installer_path_);
    ASSERT_TRUE(installer_) << "build the sample_installer target first; error " << GetLastError();
    std::string uninstaller = ResourceBytes(installer_.get(), 6);
    ASSERT_FALSE(uninstaller.empty());
    uninstaller_path_ = ScratchDir() + L"\\uninstall.exe";
    ASSERT_TRUE(WriteBytes(uninstaller_path_, uninstaller));
    uninstaller_ = LoadImageFile(uninstaller_path_);
    ASSERT_TRUE(uninstaller_) << GetLastError();
  }

  // Both programs: icon group 3 with its icons, the manifest, the version information and the
  // four common resources.
  void ExpectCommonResources(HMODULE module, const std::set<std::wstring>& rcdata) {
    ResourceSet set = Resources(module);
    // Counted before the lookups below, since operator[] adds an empty entry for a missing type
    // and would change the size.
    EXPECT_EQ(set.size(), 5u);  // RCDATA, GROUP_ICON, ICON, MANIFEST, VERSION and nothing else
    EXPECT_EQ(set[kRcdata], rcdata);
    EXPECT_EQ(set[kGroupIcon], std::set<std::wstring>{L"#3"});
    EXPECT_EQ(set[kManifest], std::set<std::wstring>{L"#1"});
    EXPECT_EQ(set[kVersion], std::set<std::wstring>{L"#1"});

    // Every icon that the group names exists.
    std::string group = ResourceBytes(module, 3, RT_GROUP_ICON);
    // A group is three WORDs, the third being the count, followed by one 14-byte entry per icon.
    // Both size checks are fatal because the reads after them would otherwise leave the buffer;
    // two icons need 6 + 28 = 34 bytes.
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    EXPECT_GE(count, 2u);
    // With distinct ids in the group, equal numbers mean that no icon lies outside it.
    EXPECT_EQ(set[kIcon].size(), count);
    for (WORD i = 0; i < count; ++i) {
      // The id is the last WORD of an entry, at offset 12; for the second icon that is byte 6 + 14
      // + 12 = 32.
      WORD id = *reinterpret_cast<const WORD*>(group.data() + 6 + 14 * i + 12);
      EXPECT_EQ(set[kIcon].count(L"#" + std::to_wstring(id)), 1u) << id;
    }
  }

  const std::wstring installer_path_ = BuildPath(L"sample\\LirvoxSetup.exe");
  std::wstring uninstaller_path_;
  Module installer_;
  Module uninstaller_;
};

// The version information of a file as the shell reads it.
struct FileVersion {
  // Empty both when no version information is found and when reading it fails.
  std::vector<char> block;

  explicit FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;
    block.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
  }

  // The result points into block, so it is valid only while this object lives.
  const void* Query(const std::wstring& path, UINT* length) const {
    void* value = nullptr;
    *length = 0;
    if (block.empty() || !VerQueryValueW(block.data(), path.c_str(), &value, length)) return nullptr;
    return value;
  }

  // 0804 is simplified Chinese and 04b0 is 1200, the UTF-16 code page, the same pair the
  // Translation check expects. A missing string yields a marker, so a comparison fails readably
  // instead of reading through null.
  std::wstring String(const std::wstring& key) const {
    UINT length = 0;
    auto* text = static_cast<const wchar_t*>(Query(L"\\StringFileInfo\\080404b0\\" + key, &length));
    return text ? std::wstring(text) : L"<missing>";
  }
};

TEST_F(SampleInstaller, InstallerCarriesExactlyItsResources) {
  ExpectCommonResources(installer_.get(), {L"#6", L"#101", L"#102", L"#103", L"#104", L"#200"});
}

TEST_F(SampleInstaller, UninstallerIsTheProgramWithoutPayloadAndItself) {
  ExpectCommonResources(uninstaller_.get(), {L"#101", L"#102", L"#103", L"#104"});
  // Two missing resources would compare equal here; the exact lists checked above rule that out.
  for (int id : {101, 102, 103, 104})
    EXPECT_EQ(ResourceBytes(uninstaller_.get(), id), ResourceBytes(installer_.get(), id)) << id;
}

TEST_F(SampleInstaller, BothDescribeThemselvesInChinese) {
  std::wstring config = Widen(ReadBytes(SourcePath(L"examples\\sample\\config.txt")));
  const std::wstring name = ConfigLookup(config, L"基本信息", L"name", L"");
  // The numeric fields below spell this version out, so a changed sample version stops the test
  // here first.
  ASSERT_EQ(ConfigLookup(config, L"基本信息", L"version", L""), L"5.51");
  struct Case {
    const std::wstring& path;
    HMODULE module;
    std::wstring description, filename;
  } cases[] = {
      {installer_path_, installer_.get(), name + L" 安装程序", L"LirvoxSetup.exe"},
      {uninstaller_path_, uninstaller_.get(), name + L" 卸载程序", L"uninstall.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    // Asked for by language, because the resource lists compared elsewhere hold only types and
    // names.
    EXPECT_TRUE(FindResourceExW(c.module, RT_VERSION, MAKEINTRESOURCEW(1),
                                MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)));
    FileVersion version(c.path);
    ASSERT_FALSE(version.block.empty()) << GetLastError();

    UINT length = 0;
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(version.Query(L"\\", &length));
    ASSERT_TRUE(fixed);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: 5.51 is major 5 above minor 51, or 0x00050033.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(51, 5));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(51, 5));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    auto* translation = static_cast<const WORD*>(version.Query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_TRUE(translation);
    // One pair of language and code page is two WORDs; a second translation would make this 8.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 1200);

    EXPECT_EQ(version.String(L"CompanyName"), ConfigLookup(config, L"基本信息", L"publisher", L""));
    EXPECT_EQ(version.String(L"ProductName"), name);
    EXPECT_EQ(version.String(L"FileVersion"), L"5.51");
    EXPECT_EQ(version.String(L"ProductVersion"), L"5.51");
    EXPECT_EQ(version.String(L"FileDescription"), c.description);
    EXPECT_EQ(version.String(L"OriginalFilename"), c.filename);
    // Drops the extension: the 13 characters of uninstall.exe become the 9 of uninstall.
    EXPECT_EQ(version.String(L"InternalName"), c.filename.substr(0, c.filename.size() - 4));
  }
}

TEST_F(SampleInstaller, PayloadIsIvAndWholeCipherBlocks) {
  std::string payload = ResourceBytes(installer_.get(), 200);
  // Demands more than the 16-byte IV and one block, which also keeps the subtraction below from
  // wrapping.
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
    // A CR as the last character and, below, an LF as the first one count as lone, since they have
    // no partner.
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
  // Pins the line as it is written, with no space around the equals sign, which the lookup alone
  // need not show.
  EXPECT_NE(text.find(L"\r\nfiles=" + files + L"\r\n"), std::wstring::npos);
  EXPECT_EQ(ConfigLookup(text, L"基本信息", L"name", L""), L"Lirvox");
}

TEST_F(SampleInstaller, PicturesArePng) {
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  for (HMODULE module : {installer_.get(), uninstaller_.get()}) {
    // For a missing picture substr(0, 8) is an empty string, which differs from the signature and
    // fails.
    for (int id : {102, 103, 104}) EXPECT_EQ(ResourceBytes(module, id).substr(0, 8), signature) << id;
  }
}

TEST_F(SampleInstaller, ManifestAsksForNoElevation) {
  for (HMODULE module : {installer_.get(), uninstaller_.get()}) {
    std::string manifest = ResourceBytes(module, 1, RT_MANIFEST);
    // The positive check is needed too: an empty manifest would pass the one below.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
  }
}

// Systems without SetProcessDpiAwarenessContext learn the per-monitor awareness only from here;
// each element counts only inside its own namespace.
TEST_F(SampleInstaller, ManifestDeclaresPerMonitorAwareness) {
  // The last two literals have no comma between them and join into one string, so there are three
  // elements.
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
    // npos is the largest size_t, so this also fails when the element is missing altogether.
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

// The elevated plug-in step of the real program: a directory that is not the registered
// installation, or a name that would leave the product's folder, is refused before anything.
TEST(SampleInstallerHelper, ThePluginStepRefusesWhatIsNotOurs) {
  for (const std::wstring& arguments :
       {L"/vst3copy \"" + ScratchDir() + L"\"", std::wstring(L"/vst3remove \"..\\..\\x\"")}) {
    // CreateProcessW may write into its command line, so it gets a buffer of our own. With no
    // application name passed, the quoted path at the front selects the program.
    std::wstring command = L"\"" + BuildPath(L"sample\\LirvoxSetup.exe") + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // A plain CreateProcessW cannot start a program whose manifest requires elevation, so this
    // depends on the asInvoker level checked above.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    ASSERT_TRUE(WaitForObject(process.hProcess, 120000)) << Narrow(arguments);
    // The exit code is final only after the wait and has to be read before the process handle is
    // closed.
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 1639u) << Narrow(arguments);  // names nothing of ours
  }
}

}  // namespace
