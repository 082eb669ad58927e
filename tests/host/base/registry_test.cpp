// The registry calls: keys and values, buffer sizes, access rights, and the
// store on disk shared by processes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "support/registry_store.h"
#include "testing/host_testing.h"

namespace {

// The registry takes sizes in bytes, and the terminator counts: "ab" is three characters, 12 bytes
// where wchar_t has four.
LSTATUS setText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The text value, or "<error N>".
std::wstring getText(HKEY key, const wchar_t* name) {
  // Room for 8192 characters with the terminator; a longer value comes back as an error text, not
  // cut short.
  std::vector<wchar_t> buf(8192);
  DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t)), type = 0;
  LSTATUS es = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size);
  // Errors come back as text so that one comparison covers both outcomes: a missing value reads
  // "<error 2>", a refused one "<error 5>".
  if (es != ERROR_SUCCESS) return L"<error " + std::to_wstring(es) + L">";
  return std::wstring(buf.data());
}

// Writes name = text below HKEY_CURRENT_USER\key.
LSTATUS putUser(const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  HKEY h = nullptr;
  LSTATUS es = RegCreateKeyW(HKEY_CURRENT_USER, key, &h);
  if (es != ERROR_SUCCESS) return es;
  es = setText(h, name, text);
  // Closed whether or not the value could be set, because the fixture compares the number of open
  // keys at the end of each test.
  RegCloseKey(h);
  return es;
}

// Opens the key but does not create it, so asking for a missing key gives an error text and leaves
// the store as it was.
std::wstring getUser(const wchar_t* key, const wchar_t* name) {
  HKEY h = nullptr;
  LSTATUS es = RegOpenKeyW(HKEY_CURRENT_USER, key, &h);
  if (es != ERROR_SUCCESS) return L"<error " + std::to_wstring(es) + L">";
  std::wstring v = getText(h, name);
  RegCloseKey(h);
  return v;
}

// A set, because readdir promises no order. A folder that cannot be opened gives an empty set.
std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) out.insert(e->d_name);
    closedir(d);
  }
  return out;
}

// Every test runs on its own temporary store and has to close each key it opens: the count of open
// keys at the end must equal the count taken when the fixture was built.
class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(vxhost::openRegistryKeyCount(), keysBefore_); }
  TempRegistryStore store_;
  // Taken while the fixture is constructed, so before the test body has opened anything.
  int keysBefore_ = vxhost::openRegistryKeyCount();
};

TEST_F(RegistryTest, CreatesOpensAndReadsKeysWithoutRegardToCase) {
  HKEY h = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Maker\\Tool", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(setText(h, L"Location", L"C:\\Tool\\"), ERROR_SUCCESS);
  // A null name means the key's default value; further down it is read back under the empty name.
  ASSERT_EQ(setText(h, nullptr, L"default"), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);

  // The same path in other letter case must find the existing key, which the disposition tells.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\maker\\TOOL", 0, nullptr, 0, KEY_READ, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(getText(h, L"LOCATION"), L"C:\\Tool\\");
  EXPECT_EQ(getText(h, L""), L"default");
  EXPECT_EQ(getText(h, L"Missing"), L"<error 2>");
  RegCloseKey(h);

  // The keys above are there too; the other hive is apart.
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, L"software\\MAKER", &h), ERROR_SUCCESS);
  RegCloseKey(h);
  // h still holds the handle closed just above, so the null check that follows shows that a failed
  // open clears the result.
  EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"Software\\Maker\\Tool", &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, nullptr);
  // A key below an open key, and the open key itself again.
  HKEY parent = nullptr, child = nullptr, again = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, L"Software\\Maker", &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyW(parent, L"tool", &child), ERROR_SUCCESS);
  EXPECT_EQ(getText(child, L"Location"), L"C:\\Tool\\");
  // A null subkey gives a second handle to the same key. It is separate from child, so the loop
  // below can close all three, one after the other, with success.
  ASSERT_EQ(RegCreateKeyW(child, nullptr, &again), ERROR_SUCCESS);
  EXPECT_EQ(getText(again, L"Location"), L"C:\\Tool\\");
  for (HKEY k : {parent, child, again}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // The case a key was created with is what the store keeps.
  EXPECT_NE(store_.readStore().find("Software\\Maker\\Tool"), std::string::npos);
}

TEST_F(RegistryTest, AValueThatDoesNotFitFailsAndLeavesTheBufferAlone) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Sizes", &h), ERROR_SUCCESS);
  const std::wstring text = L"abcdefghij";
  // Ten letters and the terminator make 11 characters, 44 bytes where wchar_t has four.
  const DWORD c1 = sizeof(wchar_t), need = 11 * c1;  // with the terminator
  ASSERT_EQ(setText(h, L"v", text), ERROR_SUCCESS);
  struct Case {
    DWORD offered;
    LSTATUS expected;
  };
  // An exact fit and ample room succeed; one byte short, one character short and no room at all
  // fail.
  for (const Case& c :
       {Case{need, ERROR_SUCCESS}, Case{64 * c1, ERROR_SUCCESS}, Case{need - 1, ERROR_MORE_DATA},
        Case{need - c1, ERROR_MORE_DATA}, Case{0, ERROR_MORE_DATA}}) {
    SCOPED_TRACE(c.offered);
    // Filled with a character that is not in the value, so any write shows.
    std::vector<wchar_t> buf(64, L'#');
    DWORD size = c.offered, type = 0;
    EXPECT_EQ(RegQueryValueExW(h, L"v", nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size),
              c.expected);
    // The needed size is reported on failure as well as on success, so a caller can allocate that
    // much and ask again.
    EXPECT_EQ(size, need);
    if (c.expected == ERROR_SUCCESS) {
      EXPECT_EQ(std::wstring(buf.data()), text);
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    } else {
      EXPECT_EQ(buf[0], L'#');
    }
    // Nothing is written past what the value takes.
    EXPECT_EQ(buf[text.size() + 1], L'#');
  }
  // The size alone; a buffer without a size.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(h, L"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, need);
  wchar_t small[4];
  // Without a size the call cannot know that only four characters fit, so it must refuse instead
  // of writing.
  EXPECT_EQ(RegQueryValueExW(h, L"v", nullptr, nullptr, reinterpret_cast<LPBYTE>(small), nullptr),
            ERROR_INVALID_PARAMETER);
  // A text ends at its first terminator; a size of an odd byte count takes
  // whole characters.
  const wchar_t withNul[] = {L'a', L'b', L'\0', L'c', L'\0'};
  ASSERT_EQ(RegSetValueExW(h, L"n", 0, REG_SZ, reinterpret_cast<const BYTE*>(withNul), sizeof withNul),
            ERROR_SUCCESS);
  EXPECT_EQ(getText(h, L"n"), L"ab");
  // One byte short of three characters: with a four-byte wchar_t that is 11 bytes, of which two
  // whole characters, "xy", are kept. No terminator was passed, yet the value reads back as a
  // proper text.
  ASSERT_EQ(RegSetValueExW(h, L"o", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"xyz"), 3 * c1 - 1),
            ERROR_SUCCESS);
  EXPECT_EQ(getText(h, L"o"), L"xy");
  // Other types keep their bytes.
  DWORD number = 0x12345678, back = 0, type = 0;
  // Set again because size still holds what the last successful size query left there, which is
  // more than back can take.
  size = sizeof back;
  ASSERT_EQ(RegSetValueExW(h, L"d", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExW(h, L"d", nullptr, &type, reinterpret_cast<LPBYTE>(&back), &size), ERROR_SUCCESS);
  EXPECT_EQ(back, number);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  RegCloseKey(h);
}

TEST_F(RegistryTest, RefusesWhatTheHandleOrTheCallDoesNotAllow) {
  HKEY readOnly = nullptr, writeOnly = nullptr, h = nullptr;
  // Creating a key with KEY_READ works, but the handle that comes back may not write to it.
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Access", 0, nullptr, 0, KEY_READ, nullptr, &readOnly, nullptr),
      ERROR_SUCCESS);
  EXPECT_EQ(setText(readOnly, L"v", L"x"), ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Access", 0, KEY_WRITE, &writeOnly), ERROR_SUCCESS);
  EXPECT_EQ(setText(writeOnly, L"v", L"x"), ERROR_SUCCESS);
  // Error 5 is ERROR_ACCESS_DENIED. The rights belong to the handle and not to the key: readOnly
  // reads on the next line what writeOnly has just written.
  EXPECT_EQ(getText(writeOnly, L"v"), L"<error 5>");
  EXPECT_EQ(getText(readOnly, L"v"), L"x");
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(writeOnly), ERROR_SUCCESS);
  // A closed or made-up handle is no key.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
  // Error 6 is ERROR_INVALID_HANDLE, the same answer the second close gets.
  EXPECT_EQ(getText(readOnly, L"v"), L"<error 6>");
  EXPECT_EQ(RegOpenKeyW(reinterpret_cast<HKEY>(0x1234567), L"x", &h), ERROR_INVALID_HANDLE);
  // A predefined root may be closed like any other key, and the call succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  struct Bad {
    const wchar_t* key;
    LSTATUS expected;
  };
  // One character more than the 255 that the Windows registry allows in a key name.
  const std::wstring longName(256, L'k');
  for (const Bad& b : {Bad{L"\\Leading", ERROR_BAD_PATHNAME}, Bad{longName.c_str(), ERROR_BAD_PATHNAME}}) {
    SCOPED_TRACE(testing::Message() << b.expected);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, b.key, &h), b.expected);
  }
  // A volatile key should vanish at shutdown; here the option is refused outright.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                            nullptr, &h, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"x", nullptr), ERROR_INVALID_PARAMETER);
  // Two bytes more than 1 MiB, 1048578 in all; the key itself opens normally, so the refusal below
  // is about the size of the value.
  std::vector<BYTE> huge((1u << 20) + 2);
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Big", &h), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(h, L"v", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(h);
}

TEST_F(RegistryTest, KeysAndNamesStayDataInTheOneStoreFile) {
  // Each key holds something that would matter if it were used as a file path or written raw into
  // a text file: parent folders, slashes, tabs, newlines, percent signs, non-ASCII letters,
  // doubled backslashes.
  const wchar_t* keys[] = {L"..\\..\\..\\etc", L"a/b/../../c",      L"tab\there\nnewline",
                           L"per%cent:colon*", L"\x4E2D\x6587 key", L"trailing\\\\double\\\\"};
  for (const wchar_t* key : keys) {
    SCOPED_TRACE(testing::Message() << std::wstring(key).size());
    // The value is the key's own text, so two keys that ran together would show in the reading
    // loop. The name contains a tab, a percent sign and a newline as well.
    ASSERT_EQ(putUser(key, L"name\t%\n", key), ERROR_SUCCESS);
  }
  for (const wchar_t* key : keys) {
    SCOPED_TRACE(testing::Message() << std::wstring(key).size());
    EXPECT_EQ(getUser(key, L"NAME\t%\n"), key);
  }
  // Repeated and trailing backslashes do not count in a key path, so this shorter spelling reaches
  // the last key of the table.
  EXPECT_EQ(getUser(L"trailing\\double", L"name\t%\n"), L"trailing\\\\double\\\\");
  // Just the lock and the one store file: none of the keys has become a file or folder of its own
  // here.
  EXPECT_EQ(filesIn(store_.dir()), (std::set<std::string>{"registry.lock", "registry.txt"}));
  EXPECT_TRUE(vxhost::registryStoreError().empty());
}

TEST_F(RegistryTest, TheFolderComesFromTheSettingOrTheHomeFolder) {
  std::string saved = store_.dir();
  const char* home = std::getenv("HOME");
  std::string oldHome = home ? home : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string, because the changes below may invalidate what getenv returned.
  // Afterwards xdg serves only to tell unset from set.
  std::string oldXdg = xdg ? xdg : "";
  // This setting wins over the other two, so it has to go before the fallbacks can be seen.
  unsetenv("VARNOX_REGISTRY_DIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(vxhost::registryFolder(), "/home/someone/.config/varnox/registry");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(vxhost::registryFolder(), "/cfg/varnox/registry");
  // An empty setting counts as none, so the folder stays the one below XDG_CONFIG_HOME.
  setenv("VARNOX_REGISTRY_DIR", "", 1);
  EXPECT_EQ(vxhost::registryFolder(), "/cfg/varnox/registry");
  // Puts the fixture's folder back in force and checks that the setting beats XDG_CONFIG_HOME,
  // which is still set at this point.
  setenv("VARNOX_REGISTRY_DIR", saved.c_str(), 1);
  EXPECT_EQ(vxhost::registryFolder(), saved);
  setenv("HOME", oldHome.c_str(), 1);
  // A variable that was unset must be removed again, since leaving it empty would not be the same
  // state.
  if (xdg)
    setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, ADamagedStoreReadsWhatCanBeRecovered) {
  ASSERT_EQ(putUser(L"Keep", L"first", L"one"), ERROR_SUCCESS);
  ASSERT_EQ(putUser(L"Keep", L"second", L"two"), ERROR_SUCCESS);
  ASSERT_EQ(putUser(L"Keep", L"third", L"three"), ERROR_SUCCESS);
  const std::string whole = store_.readStore();
  std::size_t second = whole.find("second");
  ASSERT_NE(second, std::string::npos);
  // Start of the line that holds "second"; the junk line is inserted there, between two records.
  const std::size_t lineOfSecond = whole.rfind('\n', second) + 1;
  std::string flipped = whole;
  // The name has six characters, so this byte lies beyond it but in the same record. Flipping its
  // lowest bit must cost that record alone.
  flipped[second + 8] ^= 0x01;
  struct Damage {
    const char* what;
    std::string bytes;
    std::vector<const wchar_t*> readable;
  };
  // readable names the values that must survive each damage. The last row gives its length, 10,
  // explicitly because the bytes start with a zero, which would otherwise end the string at once.
  const std::vector<Damage> damages = {
      {"cut in the last record", whole.substr(0, whole.size() - 5), {L"first", L"second"}},
      {"one byte changed", flipped, {L"first", L"third"}},
      {"no header", whole.substr(whole.find('\n') + 1), {L"first", L"second", L"third"}},
      {"junk lines between",
       whole.substr(0, lineOfSecond) + "\x01\xff\tjunk\t\t\n" + whole.substr(lineOfSecond),
       {L"first", L"second", L"third"}},
      {"binary junk", std::string("\0\xfe\xff\x80\n\t\t\t\t", 10), {}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Replaces the whole file, so "fourth" from the round before is gone and each round starts
    // from its own damage.
    store_.writeStore(d.bytes);
    const std::set<std::wstring> readable(d.readable.begin(), d.readable.end());
    for (const auto& nv : {std::make_pair(L"first", L"one"), std::make_pair(L"second", L"two"),
                           std::make_pair(L"third", L"three")}) {
      std::wstring v = getUser(L"Keep", nv.first);
      // A readable name must give its exact value. For any other, an error text is compared with
      // itself and passes, while a wrong value is compared with "?" and fails: "<error 2>" is
      // accepted for "second", a garbled "twn" is not.
      EXPECT_EQ(v, readable.count(nv.first)       ? std::wstring(nv.second)
                   : v.substr(0, 7) == L"<error " ? v
                                                  : L"?");
    }
    // Reading works in part, but the damage is still reported until the next successful write
    // clears it.
    EXPECT_FALSE(vxhost::registryStoreError().empty());
    // The next change writes the recovered store whole and keeps the
    // damaged file aside.
    ASSERT_EQ(putUser(L"Keep", L"fourth", L"four"), ERROR_SUCCESS);
    // The seven characters of the header are back, even in the round whose file had lost them.
    EXPECT_EQ(store_.readStore().substr(0, 7), "VXREG 1");
    std::ifstream bad(store_.storeFile() + ".bad", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    // Compared with this round's bytes, so a later damaged file must replace the one set aside
    // before.
    EXPECT_EQ(kept, d.bytes);
    EXPECT_EQ(getUser(L"Keep", L"fourth"), L"four");
    EXPECT_TRUE(vxhost::registryStoreError().empty());
  }
}

// A child process writing count values "<tag><i>" to names "<tag><i>" and,
// each time, a long value of its own letter to the shared name.
void writeMany(wchar_t tag, int count) {
  for (int i = 0; i < count; ++i) {
    std::wstring name = std::wstring(1, tag) + std::to_wstring(i);
    // The exit codes 2 and 3 tell the parent which of the two writes failed. _exit skips the exit
    // handlers and buffered output the child inherited from the test program.
    if (putUser(L"Shared\\Key", name.c_str(), name) != ERROR_SUCCESS) _exit(2);
    if (putUser(L"Shared\\Key", L"both", std::wstring(3000, tag)) != ERROR_SUCCESS) _exit(3);
  }
  _exit(0);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  const int count = 100;
  std::vector<pid_t> children;
  for (wchar_t tag : {L'A', L'B'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // writeMany does not return, so only the parent goes on to record the pid and fork the next
    // child.
    if (pid == 0) writeMany(tag, count);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status on the next line means something only if the child ended by itself and not
    // by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Counts over all 200 names. If one process saved its older view of the store over the other's
  // change, names would be missing here.
  int missing = 0;
  for (wchar_t tag : {L'A', L'B'})
    for (int i = 0; i < count; ++i) {
      std::wstring name = std::wstring(1, tag) + std::to_wstring(i);
      if (getUser(L"Shared\\Key", name.c_str()) != name) ++missing;
    }
  EXPECT_EQ(missing, 0);
  std::wstring both = getUser(L"Shared\\Key", L"both");
  // Either writer may have been last, but the value must be all of one letter: a mixture would
  // mean that two writes ran into each other.
  EXPECT_TRUE(both == std::wstring(3000, L'A') || both == std::wstring(3000, L'B'))
      << both.substr(0, 20).c_str();
  EXPECT_TRUE(vxhost::registryStoreError().empty());
}

// Called with the name of each step of a save. SIGKILL cannot be caught, so the process ends there
// without any cleanup.
void killSelf(const char* step) {
  if (std::strcmp(step, "half-written") == 0) raise(SIGKILL);
}

TEST_F(RegistryTest, AWriterKilledInTheMiddleOfASaveLeavesTheStoreReadable) {
  ASSERT_EQ(putUser(L"Install", L"Location", L"/opt/old/"), ERROR_SUCCESS);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set after the fork, so only the child dies in its save; the parent's later writes run
    // without the hook.
    vxhost::setRegistrySaveHook(&killSelf);
    putUser(L"Install", L"Location", std::wstring(20000, L'n'));
    // Reached only if the hook did not fire; the parent then sees a normal exit and the signal
    // check fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The half-written temporary file is there; the store is the old one.
  EXPECT_EQ(filesIn(store_.dir()).count("registry.txt.tmp"), 1u);
  EXPECT_EQ(getUser(L"Install", L"Location"), L"/opt/old/");
  EXPECT_TRUE(vxhost::registryStoreError().empty());
  // The lock died with the writer: the next write goes through.
  ASSERT_EQ(putUser(L"Install", L"Location", L"/opt/new/"), ERROR_SUCCESS);
  EXPECT_EQ(getUser(L"Install", L"Location"), L"/opt/new/");
  // The completed write also leaves no temporary file behind.
  EXPECT_EQ(filesIn(store_.dir()), (std::set<std::string>{"registry.lock", "registry.txt"}));
}

}  // namespace
