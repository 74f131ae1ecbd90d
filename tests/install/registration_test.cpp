/*
 * Checks the values that list the program among the installed ones, first as UninstallValues
 * builds them in memory and then as RegisterUninstall stores them in the registry. Both take the
 * texts from the global SetupConfig, and the stored form also depends on InstallDir and
 * ReleaseManifestTotal. No test here clears these globals, so each one sets those it checks before
 * the call. Text and Find serve both halves, because values read back take the same RegistryValue
 * form.
 */
#include "install/registration.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "payload/release_manifest.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"

namespace {

// The main program is named differently from the default Lirvox.exe, and the display name differs
// from the plain name, so a fallback taken by mistake would show.
const wchar_t kFullConfig[] =
    L"\uFEFF[基本信息]\r\nname=Lirvox\r\nversion=2.3.1.0\r\npublisher=某某公司\r\n"
    L"website=https://example.invalid/lirvox\r\n[发布]\r\nmain_exe=LirvoxApp.exe\r\n"
    L"[卸载]\r\nuninstall_display_name=Lirvox 变声器\r\n";

// Turns the stored bytes into text and checks their form on the way: type REG_SZ, an even byte
// count and a closing zero. An empty string is still one zero character, 2 bytes, so a value with
// no bytes at all counts as a failure.
std::wstring Text(const RegistryValue& value) {
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << Narrow(value.name);
  EXPECT_EQ(value.bytes.size() % 2, 0u);
  std::wstring text(reinterpret_cast<const wchar_t*>(value.bytes.data()),
                    value.bytes.size() / 2);
  EXPECT_FALSE(text.empty());
  // back() and pop_back() are undefined on an empty string, so the failure noted above has to
  // return here.
  if (text.empty()) return text;
  EXPECT_EQ(text.back(), L'\0') << Narrow(value.name) << ": the zero belongs to the byte count";
  text.pop_back();
  return text;
}

// Returns a reference into the caller's vector, which must outlive it. A missing name is noted as
// a failure, and the test goes on with an empty REG_NONE value.
const RegistryValue& Find(const std::vector<RegistryValue>& values, const wchar_t* name) {
  for (const RegistryValue& value : values)
    if (value.name == name) return value;
  // Static, because the reference returned has to stay valid after the call.
  static const RegistryValue missing{L"", REG_NONE, {}};
  ADD_FAILURE() << "no value " << Narrow(name);
  return missing;
}

SYSTEMTIME Date(WORD year, WORD month, WORD day) {
  SYSTEMTIME date = {};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  return date;
}

TEST(UninstallValues, TenValuesInOrderWithTypes) {
  SetupConfig = kFullConfig;
  // 5 << 20 bytes are 5 MiB, which has to come out as 5 * 1024 = 5120 KiB in the ninth value.
  const auto values = UninstallValues(L"D:\\Lirvox", 5 << 20, Date(2026, 3, 5));
  const wchar_t* names[] = {L"DisplayName",     L"DisplayVersion", L"Publisher",
                            L"InstallLocation", L"DisplayIcon",    L"UninstallString",
                            L"URLInfoAbout",    L"InstallDate",    L"EstimatedSize",
                            L"QuietUninstallString"};
  // This has to stop the test, since the loop and the checks below index up to 9.
  ASSERT_EQ(values.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(values[i].name, names[i]);
    EXPECT_EQ(values[i].type, static_cast<DWORD>(i == 8 ? REG_DWORD : REG_SZ)) << i;
  }
  EXPECT_EQ(Text(values[0]), L"Lirvox 变声器");
  EXPECT_EQ(Text(values[1]), L"2.3.1.0");
  EXPECT_EQ(Text(values[2]), L"某某公司");
  EXPECT_EQ(Text(values[3]), L"D:\\Lirvox");
  EXPECT_EQ(Text(values[4]), L"D:\\Lirvox\\LirvoxApp.exe");
  EXPECT_EQ(Text(values[5]), L"\"D:\\Lirvox\\uninstall.exe\" /uninstall");
  EXPECT_EQ(Text(values[6]), L"https://example.invalid/lirvox");
  EXPECT_EQ(Text(values[7]), L"20260305");
  ASSERT_EQ(values[8].bytes.size(), 4u);
  DWORD kib;
  // The bytes are copied into a DWORD because the value keeps them in a plain byte buffer.
  memcpy(&kib, values[8].bytes.data(), 4);
  EXPECT_EQ(kib, 5u * 1024);
}

// An empty entry counts like an absent one. The display name falls back from
// uninstall_display_name to name and then to Lirvox, and each of the other values has a default of
// its own. The website's default is empty, yet the value is still written.
TEST(UninstallValues, ConfigurationFallbacks) {
  struct Case {
    const wchar_t* config;
    const wchar_t* displayName;
    const wchar_t* version;
    const wchar_t* publisher;
    const wchar_t* website;
    const wchar_t* icon;
  } cases[] = {
      {L"", L"Lirvox", L"1.0.0.0", L"沃澜科技公司", L"", L"C:\\P\\Lirvox.exe"},
      {L"\uFEFF[基本信息]\r\nname=声音\r\npublisher=\r\n", L"声音", L"1.0.0.0", L"沃澜科技公司",
       L"", L"C:\\P\\Lirvox.exe"},
      {L"\uFEFF[基本信息]\r\nname=声音\r\n[卸载]\r\nuninstall_display_name=\r\n", L"声音",
       L"1.0.0.0", L"沃澜科技公司", L"", L"C:\\P\\Lirvox.exe"},
      {L"\uFEFF[卸载]\r\nuninstall_display_name=卸载名\r\n[发布]\r\nmain_exe=a b.exe\r\n",
       L"卸载名", L"1.0.0.0", L"沃澜科技公司", L"", L"C:\\P\\a b.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.config));
    SetupConfig = c.config;
    const auto values = UninstallValues(L"C:\\P", 0, Date(2026, 1, 1));
    EXPECT_EQ(Text(Find(values, L"DisplayName")), c.displayName);
    EXPECT_EQ(Text(Find(values, L"DisplayVersion")), c.version);
    EXPECT_EQ(Text(Find(values, L"Publisher")), c.publisher);
    EXPECT_EQ(Text(Find(values, L"URLInfoAbout")), c.website);
    // The byte count includes the closing zero, so an empty website takes (0 + 1) * 2 = 2 bytes.
    EXPECT_EQ(Find(values, L"URLInfoAbout").bytes.size(), (wcslen(c.website) + 1) * 2);
    EXPECT_EQ(Text(Find(values, L"DisplayIcon")), c.icon);
  }
}

// The division by 1024 drops the remainder: 1048575 bytes give 1023 KiB. In the last row 2^42 +
// 2048 bytes are 2^32 + 2 KiB, and the 32-bit result keeps the 2.
TEST(UninstallValues, EstimatedSizeInWholeKib) {
  struct Case {
    uint64_t bytes;
    DWORD kib;
  } cases[] = {
      {0, 0},
      {1023, 0},
      {1048575, 1023},
      {1048576, 1024},
      {(uint64_t{1} << 42) + 2048, 2},  // only the low 32 bits of the KiB count survive
  };
  for (const Case& c : cases) EXPECT_EQ(EstimatedSizeKib(c.bytes), c.kib) << c.bytes;
}

// Month and day are padded to two digits and the year to four, so 987 becomes 0987.
TEST(UninstallValues, InstallDateIsEightDigits) {
  EXPECT_EQ(InstallDateText(Date(2026, 3, 5)), L"20260305");
  EXPECT_EQ(InstallDateText(Date(2026, 12, 31)), L"20261231");
  EXPECT_EQ(InstallDateText(Date(987, 1, 9)), L"09870109");
}

// Each case redirects HKEY_CURRENT_USER to a key of its own, so parallel cases (and other
// programs' tests of the product key) never see each other's values.
struct RegistryFixture : testing::Test {
  void SetUp() override { ASSERT_NE(redirected = RedirectCurrentUser(), nullptr); }
  void TearDown() override { RestoreCurrentUser(redirected); }

  // The value as stored under the product key, with its type and byte count.
  RegistryValue Read(const wchar_t* name) {
    RegistryValue value{name, REG_NONE, {}};
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
      ADD_FAILURE() << "product key missing";
      return value;
    }
    DWORD size = 0;
    // The first query has no buffer and only reports type and size; the second fills the buffer
    // sized from it. If the value is missing, the result stays REG_NONE without bytes, so Text
    // would report it too.
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
      value.bytes.resize(size);
      RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size);
    } else {
      ADD_FAILURE() << "no value " << Narrow(name);
    }
    RegCloseKey(key);
    return value;
  }

  // A missing key counts as 0 values and notes no failure itself; the callers' comparison with 10
  // or 11 catches it.
  DWORD ValueCount() {
    HKEY key;
    DWORD count = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                       nullptr, nullptr, nullptr);
      RegCloseKey(key);
    }
    return count;
  }

  HKEY redirected = nullptr;
};

TEST_F(RegistryFixture, WritesTheTenValuesUnderTheProductKey) {
  SetupConfig = kFullConfig;
  InstallDir = L"C:\\Program Files\\Lirvox 变声器";
  // One byte short of 1 MiB, so the stored size must be 1023 KiB and not 1024.
  ReleaseManifestTotal = 1048575;
  // The date is taken inside the call, which may run across midnight, so the day before it and the
  // day after it are both accepted.
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  RegisterUninstall();
  GetLocalTime(&after);

  EXPECT_EQ(ValueCount(), 10u);
  EXPECT_EQ(Text(Read(L"DisplayName")), L"Lirvox 变声器");
  EXPECT_EQ(Text(Read(L"DisplayVersion")), L"2.3.1.0");
  EXPECT_EQ(Text(Read(L"Publisher")), L"某某公司");
  EXPECT_EQ(Text(Read(L"InstallLocation")), InstallDir);
  EXPECT_EQ(Text(Read(L"DisplayIcon")), InstallDir + L"\\LirvoxApp.exe");
  EXPECT_EQ(Text(Read(L"URLInfoAbout")), L"https://example.invalid/lirvox");
  const std::wstring date = Text(Read(L"InstallDate"));
  EXPECT_TRUE(date == InstallDateText(before) || date == InstallDateText(after)) << Narrow(date);

  const RegistryValue size = Read(L"EstimatedSize");
  EXPECT_EQ(size.type, static_cast<DWORD>(REG_DWORD));
  ASSERT_EQ(size.bytes.size(), 4u);
  DWORD kib;
  memcpy(&kib, size.bytes.data(), 4);
  EXPECT_EQ(kib, 1023u);

  // The directory has blanks: the quoted command line still splits into program and switch.
  const std::wstring command = Text(Read(L"UninstallString"));
  EXPECT_EQ(command, L"\"C:\\Program Files\\Lirvox 变声器\\uninstall.exe\" /uninstall");
  int argc = 0;
  // Splitting by the system's own rules shows that the quotes hold the blank in "Program Files"
  // together. The array and its strings are one block, released by the single LocalFree below.
  LPWSTR* argv = CommandLineToArgvW(command.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  ASSERT_EQ(argc, 2);
  EXPECT_STREQ(argv[0], L"C:\\Program Files\\Lirvox 变声器\\uninstall.exe");
  EXPECT_STREQ(argv[1], L"/uninstall");
  LocalFree(argv);
  EXPECT_EQ(Text(Read(L"QuietUninstallString")),
            L"\"C:\\Program Files\\Lirvox 变声器\\uninstall.exe\" /uninstall /S");
}

TEST_F(RegistryFixture, EmptyWebsiteAndPublisherFallbackAsStored) {
  SetupConfig = L"\uFEFF[基本信息]\r\nname=Lirvox\r\n";
  InstallDir = L"D:\\Lirvox";
  ReleaseManifestTotal = 1048576;
  RegisterUninstall();
  const RegistryValue website = Read(L"URLInfoAbout");
  EXPECT_EQ(website.type, static_cast<DWORD>(REG_SZ));
  // Two bytes are the closing zero alone: the empty website is stored as a value and not left out.
  EXPECT_EQ(website.bytes.size(), 2u);
  EXPECT_EQ(Text(Read(L"Publisher")), L"沃澜科技公司");
  EXPECT_EQ(Read(L"Publisher").bytes.size(), (wcslen(L"沃澜科技公司") + 1) * 2);
  const RegistryValue size = Read(L"EstimatedSize");
  ASSERT_EQ(size.bytes.size(), 4u);
  DWORD kib;
  memcpy(&kib, size.bytes.data(), 4);
  EXPECT_EQ(kib, 1024u);
}

// Plants an older version and a value the installer does not write, then registers over them.
// Registration has to replace its own values without clearing the key first.
TEST_F(RegistryFixture, EarlierInstallationIsOverwrittenForeignValuesStay) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // As an array its sizeof covers the closing zero too: 8 characters, 16 bytes.
  const wchar_t old[] = L"0.9.0.0";
  RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(old),
                 sizeof(old));
  DWORD one = 1;
  RegSetValueExW(key, L"NoModify", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(key);

  SetupConfig = kFullConfig;
  InstallDir = L"D:\\Lirvox";
  RegisterUninstall();
  EXPECT_EQ(Text(Read(L"DisplayVersion")), L"2.3.1.0");
  EXPECT_EQ(Read(L"NoModify").type, static_cast<DWORD>(REG_DWORD));
  // The ten written values plus NoModify; the old DisplayVersion was replaced and so adds nothing.
  EXPECT_EQ(ValueCount(), 11u);
}

}  // namespace
