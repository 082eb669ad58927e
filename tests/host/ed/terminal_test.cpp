// The terminal source: typed lines from a stream, prompts to a stream; and a
// real pipe from another process.
#include <cstdio>
#include <sstream>
#include <streambuf>

#include "support/editor_fixture.h"

namespace {

// Reads a C stream (the read end of a pipe) as an std::istream.
class FileBuf : public std::streambuf {
 public:
  explicit FileBuf(FILE* f) : f_(f) {}

 protected:
  int_type underflow() override {
    size_t n = std::fread(buf_, 1, sizeof buf_, f_);
    if (n == 0) return traits_type::eof();
    setg(buf_, buf_, buf_ + n);
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  FILE* f_;
  char buf_[256];
};

class TerminalTest : public EditorTest {};

// One session: each reply as a typed line, and what the calls answer.
void runSession() {
  ads_point p;
  EXPECT_EQ(acedGetPoint(nullptr, L"\nFirst point: ", p), RTNORM);
  EXPECT_DOUBLE_EQ(p[0], 3);
  EXPECT_DOUBLE_EQ(p[1], 4);
  EXPECT_EQ(acedGetPoint(p, L"\nNext point: ", p), RTNORM);  // "@1,1"
  EXPECT_DOUBLE_EQ(p[0], 4);
  EXPECT_DOUBLE_EQ(p[1], 5);
  EXPECT_EQ(acedGetPoint(nullptr, L"\nNext point: ", p), RTNONE);  // empty line
  double d = 0;
  EXPECT_EQ(acedGetDist(nullptr, L"\nLength: ", &d), RTNORM);  // "2.5"
  EXPECT_DOUBLE_EQ(d, 2.5);
  acedInitGet(0, L"Arc Close");
  EXPECT_EQ(acedGetPoint(nullptr, L"\nNext [Arc/Close]: ", p), RTKWORD);  // "CL"
  ACHAR kw[133];
  acedGetInput(kw);
  EXPECT_STREQ(kw, L"Close");
  ACHAR s[133];
  EXPECT_EQ(acedGetString(1, L"\nText: ", s), RTNORM);  // UTF-8 text with a space
  EXPECT_STREQ(s, L"\u4e2d\u6587 text");
  EXPECT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTCAN);   // "\e"
  EXPECT_EQ(acedGetDist(nullptr, L"\nLength: ", &d), RTCAN);  // "*Cancel*"
  EXPECT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTCAN);   // end of input
}

const char kLines[] = "3,4\n@1,1\n\n2.5\nCL\n\xe4\xb8\xad\xe6\x96\x87 text\r\n\\e\n*Cancel*\n";

TEST_F(TerminalTest, TypedLinesFromAStream) {
  std::istringstream in(kLines);
  std::ostringstream out;
  vxhost::setTerminalInput(&in, &out);
  runSession();
  acutPrintf(L"\n\u5b8c");
  vxhost::setTerminalInput(nullptr, nullptr);
  // The terminal shows each prompt as it comes, in UTF-8, as the transcript
  // keeps it.
  std::string shown = out.str();
  EXPECT_EQ(shown.rfind("\nFirst point: ", 0), 0u);
  EXPECT_NE(shown.find("*Cancel*"), std::string::npos);
  EXPECT_NE(shown.find("\n\xe5\xae\x8c"), std::string::npos);
  EXPECT_EQ(transcript().substr(0, 14), L"\nFirst point: ");
}

// The terminal writes what is not a character (a lone surrogate) as U+FFFD,
// never as bytes that are not UTF-8, and reads typed bytes that are not
// UTF-8 as U+FFFD.
TEST_F(TerminalTest, TextThatIsNotACharacterShowsAsTheReplacement) {
  std::istringstream in("a\xC0\xAFz\n");
  std::ostringstream out;
  vxhost::setTerminalInput(&in, &out);
  const wchar_t lone[] = {L'[', static_cast<wchar_t>(0xD800), L']', 0};
  acutPrintf(L"%ls", lone);
  wchar_t typed[32] = {};
  int rc = acedGetString(0, L"\nName: ", typed);
  vxhost::setTerminalInput(nullptr, nullptr);
  EXPECT_NE(out.str().find("[\xEF\xBF\xBD]"), std::string::npos);
  ASSERT_EQ(rc, RTNORM);
  EXPECT_EQ(std::wstring(typed), L"a\uFFFD\uFFFDz");
}

TEST_F(TerminalTest, TypedLinesThroughAPipeFromAnotherProcess) {
  std::string cmd = "printf '";
  for (const char* c = kLines; *c; ++c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(*c));
    cmd += buf;
  }
  cmd += "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  FileBuf buf(pipe);
  std::istream in(&buf);
  std::ostringstream out;
  vxhost::setTerminalInput(&in, &out);
  runSession();
  vxhost::setTerminalInput(nullptr, nullptr);
  EXPECT_EQ(pclose(pipe), 0);
}

TEST_F(TerminalTest, ScriptedRepliesComeBeforeTheTerminal) {
  std::istringstream in("5,5\n");
  vxhost::setTerminalInput(&in, nullptr);
  point(1, 1);
  ads_point p;
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, p), RTNORM);
  EXPECT_DOUBLE_EQ(p[0], 1);
  ASSERT_EQ(acedGetPoint(nullptr, nullptr, p), RTNORM);
  EXPECT_DOUBLE_EQ(p[0], 5);
  vxhost::setTerminalInput(nullptr, nullptr);
}

}  // namespace
