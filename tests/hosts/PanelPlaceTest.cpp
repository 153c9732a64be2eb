// The places of settings panels open at the same time: each takes the first free one, a
// closed panel's place is free again, and no place is ever shared.

#include "PanelPlace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class PanelPlaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/panel-place-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { rmdir(folder_.c_str()); }

    std::string StorePath() const { return folder_ + "/settings"; }

    std::string folder_;
};

TEST_F(PanelPlaceTest, EachPanelTakesTheFirstFreePlace)
{
    std::vector<std::unique_ptr<PanelPlace>> open;
    for (int expected = 0; expected < PanelPlace::kPlaces; expected++) {
        open.push_back(std::make_unique<PanelPlace>());
        EXPECT_EQ(open.back()->Take(StorePath()), expected);
    }
    // All taken: the next panel opens where the first does.
    PanelPlace extra;
    EXPECT_EQ(extra.Take(StorePath()), 0);

    // A closed panel's place goes to the next one to open.
    open[3].reset();
    PanelPlace next;
    EXPECT_EQ(next.Take(StorePath()), 3);
}

TEST_F(PanelPlaceTest, AnotherProcessSeesThePlacesTaken)
{
    PanelPlace first;
    ASSERT_EQ(first.Take(StorePath()), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PanelPlace second;
        _exit(second.Take(StorePath()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(PanelPlaceTest, AMissingFolderGivesTheFirstPlace)
{
    PanelPlace place;
    EXPECT_EQ(place.Take(folder_ + "/missing/settings"), 0);
}

} // namespace
