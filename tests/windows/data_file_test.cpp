// Data files on Windows: rows read back through the conditions reader, names that never
// overwrite, and a record that says how the file ended.
#include <gtest/gtest.h>

#include <direct.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/data_file.h"

using Oculomata::DataFile;

namespace {
// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string, so
// searches in it find nothing.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Works in a fresh folder under the temporary folder.
class WinDataFile : public ::testing::Test {
protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, tmp), 0u);
    folder_ = std::string(tmp) + "oculomata-data-" + std::to_string(GetCurrentProcessId());
    // _mkdir also fails when the folder exists, so its result is not checked; the _chdir below
    // catches an unusable folder.
    _mkdir(folder_.c_str());
    char here[MAX_PATH];
    ASSERT_NE(_getcwd(here, MAX_PATH), nullptr);
    previous_ = here;
    ASSERT_EQ(_chdir(folder_.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(_chdir(previous_.c_str()), 0); }
  std::string folder_, previous_;
};
}  // namespace

TEST_F(WinDataFile, RowsRoundTripAndTheRecordSaysHowItEnded) {
  std::string csv, json, second;
  {
    // Both files are open at once under the same name, so their paths must differ. The paths are
    // copied out because the objects are gone when the files are read back.
    DataFile f("win", {"i", "text", "x"});
    DataFile g("win", {"i"});
    csv = f.path();
    json = f.metadataPath();
    second = g.path();
    f.set("i", 1).set("text", "a, \"b\"\nc").set("x", 0.1).commit();
    f.set("i", 2).set("x", -1e-300).commit();
    EXPECT_EQ(readAll(json).find("\"ending\": \"running\"") != std::string::npos, true);
    // The exception is caught here, so the scope still ends normally and the record must say
    // completed, with 2 rows.
    EXPECT_THROW(f.set("nope", 1), Oculomata::Exception);
  }
  EXPECT_NE(csv, second);
  const Oculomata::Conditions c = Oculomata::Conditions::load(csv);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c.text(0, "text"), "a, \"b\"\nc");
  // Compared exactly: the stored digits must parse back to the same double.
  EXPECT_EQ(c.number(0, "x"), 0.1);
  EXPECT_EQ(c.number(1, "x"), -1e-300);
  EXPECT_EQ(c.text(1, "text"), "");
  const std::string record = readAll(json);
  EXPECT_NE(record.find("\"ending\": \"completed\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"rows\": 2"), std::string::npos) << record;
  EXPECT_NE(record.find("\"os\": \"Windows"), std::string::npos) << record;
  std::remove(csv.c_str());
  std::remove(json.c_str());
  std::remove(second.c_str());
  // The record path of g was not kept, so it is derived by replacing the four characters of .csv
  // with .json.
  std::remove((second.substr(0, second.size() - 4) + ".json").c_str());
}
