// Tests for datafiles/save_dialogue.cpp: the name of the saved data file and
// what happens when it cannot be opened or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/control.h"
#include "common/params.h"
#include "datafiles/data_file_io.h"
#include "platform/surface.h"
#include "platform/testing.h"
#include "platform/units.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

ino_t failing_file = 0;  // every write to this file but the first fails (a disk going bad)
int writes_to_it = 0;

// A keyboard that notes the screen at every read.
std::deque<std::string> typed_lines;
std::vector<std::vector<std::string>> screens_read;  // rows 1 to 12 at each read

bool noting_read(std::string& line, int, int) {
    std::vector<std::string>& rows = screens_read.emplace_back();
    for (int r = 1; r <= 12; ++r) rows.push_back(screen_row(r));
    if (typed_lines.empty()) std::exit(3);
    line = typed_lines.front();
    typed_lines.pop_front();
    return true;
}
const Frontend kNotingKeyboard{noting_read, nullptr, nullptr, nullptr};

}  // namespace

// Every pwrite of this test program passes here.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
    struct stat st {};
    if (failing_file != 0 && fstat(fd, &st) == 0 && st.st_ino == failing_file && ++writes_to_it > 1) {
        errno = EIO;
        return -1;
    }
    return ssize_t(syscall(SYS_pwrite64, fd, buf, n, offset));
}

namespace {

// Row 3: the prompt (66 characters shown), then the answer from column 77.
std::string row3(const std::string& offered, const std::string& answer) {
    return "  NOME DEL FILE DATI; VA BENE   " + offered + " ?  (ALTRIMENTI: A7[.MXT] )" +
           (answer.empty() ? "" : std::string(10, ' ') + answer);
}

class SaveDialogueTest : public KalvoTest {
protected:
    static void save(std::initializer_list<std::string_view> answers) {
        reset_window();
        keyboard_script(answers);
        data_file_io(11);
    }
    static int lines(const std::string& name) {
        const std::string text = read_file(name);
        return int(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(SaveDialogueTest, EmptyAnswerSavesTheOfferedNameAndTypedNamesTakeSevenCharacters) {
    NFILE = 7;
    real_params(rp::EPS) = 1.0;
    save({""});
    EXPECT_EQ(screen_row(3), row3("KALVO 7", ""));
    EXPECT_EQ(lines("KALVO 7.MXT"), 38);
    EXPECT_EQ(read_file("KALVO 7.MXT").substr(0, 26), std::string(16, ' ') + "KALVO  NN ");
    EXPECT_EQ(header_written, 1);
    EXPECT_TRUE(unit_is_open(6));  // the saved file stays connected
    real_params(rp::EPS) = 2.0;
    save({"   "});  // the same file again: one header, the new values
    EXPECT_EQ(lines("KALVO 7.MXT"), 38);
    EXPECT_NE(read_file("KALVO 7.MXT").find("EPS       0.2000000000D+01"), std::string::npos);

    save({"ABCDEFGHIJ"});
    EXPECT_EQ(screen_row(3), row3("KALVO 7", "ABCDEFGHIJ"));
    EXPECT_EQ(file_answer.str(), "ABCDEFGHIJ  ");
    save({"ABC"});
    save({"KALVO12.TXT"});
    for (const char* name : {"ABCDEFG.MXT", "ABC    .MXT", "KALVO12.MXT"}) EXPECT_EQ(lines(name), 38) << name;
    EXPECT_FALSE(fs::exists("KALVO12.TXT"));
    // A typed name changes neither the stem nor the number on offer.
    EXPECT_EQ(file_prefix.str(), "KALVO");
    EXPECT_EQ(NFILE, 7);
}

TEST_F(SaveDialogueTest, FileThatCannotBeOpenedOrWrittenShowsThePromptAgainAndLeavesTheOldFile) {
    fs::create_directory("NOTAFIL.MXT");
    fs::create_symlink("/dev/full", "FULLDEV.MXT");
    NFILE = 100;  // the offered name would hold asterisks
    save({"NOTAFIL", "FULLDEV", "", "GOOD"});
    EXPECT_EQ(keyboard_reads(), 4);
    EXPECT_EQ(screen_row(3), row3("KALVO**", "GOOD"));
    EXPECT_FALSE(fs::exists("KALVO**.MXT"));
    EXPECT_EQ(lines("GOOD   .MXT"), 38);

    // A save that fails while writing (the file-size limit is below one
    // header) leaves the file it was to replace byte for byte, and nothing
    // beside it; the prompt comes again and a name that can be written saves.
    NFILE = 10;
    save({""});
    const std::string old = read_file("KALVO10.MXT");
    ASSERT_EQ(lines("KALVO10.MXT"), 38);
    real_params(rp::EPS) = 3.0;
    fs::create_symlink("/dev/null", "NULLDEV.MXT");
    const auto save_on_full_disk = [] {
        save({"", "NULLDEV"});
        return keyboard_reads();
    };
    EXPECT_EQ(with_full_disk(save_on_full_disk), 2);
    EXPECT_EQ(read_file("KALVO10.MXT"), old);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"FULLDEV.MXT", "GOOD   .MXT", "KALVO10.MXT", "NOTAFIL.MXT",
                                            "NULLDEV.MXT"}));

    // A file with a second name is saved in place, beside the file its
    // link leads to, in a deep folder. When its disk fails during the save
    // and its old bytes cannot be put back either, the window says where
    // they are, the whole name on as many rows as it takes, and waits for
    // Enter; then the prompt comes again.
    const std::string deep = "deep/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/";
    fs::create_directories(deep);
    write_file(deep + "other.MXT", "OLD LINE\n");
    fs::create_hard_link(deep + "other.MXT", deep + "second.MXT");
    fs::create_symlink(deep + "second.MXT", "KALVO31.MXT");
    struct stat st {};
    ASSERT_EQ(stat((deep + "other.MXT").c_str(), &st), 0);
    failing_file = st.st_ino;
    typed_lines = {"KALVO31", "", "GOOD"};
    screens_read.clear();
    reset_window();
    install_frontend(&kNotingKeyboard);
    data_file_io(11);
    install_frontend(nullptr);
    failing_file = 0;
    ASSERT_EQ(screens_read.size(), 3u);
    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(deep))
        if (e.path().filename().string().rfind(".second.MXT.", 0) == 0) copies.push_back(e.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file(copies[0]), "OLD LINE\n");
    EXPECT_NE(read_file(deep + "other.MXT"), "OLD LINE\n");
    const std::vector<std::string>& paused = screens_read[1];
    EXPECT_EQ(paused[3], " ERRORE DI SCRITTURA SU KALVO31.MXT");
    const std::string where = " IL CONTENUTO PRECEDENTE E' IN " + copies[0];
    ASSERT_GT(where.size(), 160u);
    EXPECT_EQ(paused[4] + paused[5], where);
    EXPECT_EQ(paused[6], "");
    EXPECT_FALSE(take_unrestored_old_bytes());  // named once, by the dialogue

    // A file that can only be read is not saved over.
    ASSERT_EQ(chmod("KALVO10.MXT", 0444), 0);
    if (!without_root()) GTEST_SKIP() << "permissions do not hold for root";
    save({"", "WRITTEN"});
    EXPECT_EQ(keyboard_reads(), 2);
    EXPECT_EQ(read_file("KALVO10.MXT"), old);
    EXPECT_EQ(lines("WRITTEN.MXT"), 38);
}

}  // namespace
