// The song list in the system data: order by collection, scores that travel with their tags, the
// full list, score records, and the tags that may not reach a song folder's path.
#include "save/TSongList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TSystemData> EmptyData()
{
    auto d = std::make_unique<TSystemData>();
    ResetSystemData(*d);
    return d;
}

// Each tag is read as exactly four bytes, so a tag needs no terminating NUL. Only the first Count
// entries are read.
std::vector<std::string> Tags(const TSystemData& d)
{
    std::vector<std::string> tags;
    for (int32_t i = 0; i < song_list::Count(d); ++i)
        tags.emplace_back(d.songTags[i], 4);
    return tags;
}

TEST(SongList, OrderedByCollectionThenByTagWithScoresAttached)
{
    auto d = EmptyData();
    // WriteScore adds NB03 to the list, since the later FindOrAdd with adding turned off finds it
    // at index 3.
    song_list::WriteScore(*d, 1, "NB03", 700, 0, "ANNA", 5);
    // The returned index is the tag's place after sorting. QL tags come first, so QL02 lands at 0
    // ahead of QL12. The other tags follow in byte order, which puts ZZ01 at 3 and then MW99 at 2.
    EXPECT_EQ(song_list::FindOrAdd(*d, "QL12", true), 0);
    EXPECT_EQ(song_list::FindOrAdd(*d, "QL02", true), 0);
    EXPECT_EQ(Tags(*d), (std::vector<std::string>{"QL02", "QL12", "NB03"}));
    EXPECT_EQ(song_list::FindOrAdd(*d, "ZZ01", true), 3);
    EXPECT_EQ(song_list::FindOrAdd(*d, "MW99", true), 2);
    EXPECT_EQ(Tags(*d), (std::vector<std::string>{"QL02", "QL12", "MW99", "NB03", "ZZ01"}));
    // NB03's record moved with it; the records of the added tags were cleared.
    EXPECT_EQ(d->scores[1][3].score, 700);
    EXPECT_EQ(std::string(d->scores[1][3].name, 4), "ANNA");
    EXPECT_EQ(d->scores[1][0].score, 0);
    EXPECT_EQ(std::string(d->scores[1][0].name, 4), "    ");
    EXPECT_EQ(song_list::FindOrAdd(*d, "NB03", false), 3);
    // With adding turned off, a missing tag gives -1 and the count stays at 5.
    EXPECT_EQ(song_list::FindOrAdd(*d, "NB04", false), -1);
    EXPECT_EQ(song_list::Count(*d), 5);
}

TEST(SongList, SortKeepsEqualTagsInTheirOrder)
{
    auto d = EmptyData();
    const char* tags[] = {"QL05", "AB01", "QL05", "QL01"};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(d->songTags[i], tags[i], 4);
        d->scores[0][i].score = i;
    }
    // The sort is stable and carries each score row along with its tag. QL01 (score 3) goes first,
    // then both QL05 in their old order (scores 0 and 2), and AB01 (score 1) goes last.
    song_list::Sort(*d);
    EXPECT_EQ(Tags(*d), (std::vector<std::string>{"QL01", "QL05", "QL05", "AB01"}));
    EXPECT_EQ(d->scores[0][0].score, 3);
    EXPECT_EQ(d->scores[0][1].score, 0);
    EXPECT_EQ(d->scores[0][2].score, 2);
    EXPECT_EQ(d->scores[0][3].score, 1);
}

TEST(SongList, AFullListRefusesAnotherTagAndChangesNothing)
{
    auto d = EmptyData();
    // 256 distinct tags, X000 to X255, fill every place in the list.
    for (int i = 0; i < 256; ++i) {
        char tag[5];
        std::snprintf(tag, sizeof tag, "X%03d", i);
        ASSERT_GE(song_list::FindOrAdd(*d, tag, true), 0) << i;
    }
    const auto before = *d;
    EXPECT_EQ(song_list::FindOrAdd(*d, "QL01", true), -1);
    song_list::WriteScore(*d, 0, "QL01", 1, 1, "FULL", 9);
    // The whole struct is compared byte by byte. Neither the refused add nor the WriteScore for a
    // missing tag changed anything.
    EXPECT_EQ(std::memcmp(&before, d.get(), sizeof before), 0);
    EXPECT_EQ(song_list::FindOrAdd(*d, "X255", false), 255);
    // An empty tag is refused even though the list is full.
    EXPECT_EQ(song_list::FindOrAdd(*d, "", true), -1);
}

TEST(SongList, ScoreRecordsCarryTickCheckAndName)
{
    auto d = EmptyData();
    song_list::WriteScore(*d, 2, "QL01", 123456, 0x0F0F0F0F, "AB", 0x100);
    const int32_t i = song_list::FindOrAdd(*d, "QL01", false);
    ASSERT_EQ(i, 0);
    const THighScore& r = d->scores[2][i];
    EXPECT_EQ(r.score, 123456);
    EXPECT_EQ(r.tick, 0x100);
    // The check is stored XORed with the tick: 0x0F0F0F0F ^ 0x100 = 0x0F0F0E0F. A name shorter
    // than four bytes is padded with zero bytes.
    EXPECT_EQ(r.check, 0x0F0F0E0F);
    EXPECT_EQ(std::memcmp(r.name, "AB\0\0", 4), 0);

    song_list::WriteScore(*d, 0, "QL01", 5, 7, "LONGNAME", 0);
    // A tick of 0 becomes 1 before the XOR, so the stored check is 7 ^ 1 = 6.
    EXPECT_EQ(d->scores[0][0].tick, 1) << "a tick of 0 is stored as 1";
    EXPECT_EQ(d->scores[0][0].check, 7 ^ 1);
    EXPECT_EQ(std::string(d->scores[0][0].name, 4), "LONG");

    const auto before = *d;
    // Score sets 3 and -1 are out of range and leave the data unchanged.
    song_list::WriteScore(*d, 3, "QL01", 1, 1, "X", 1);
    song_list::WriteScore(*d, -1, "QL01", 1, 1, "X", 1);
    EXPECT_EQ(std::memcmp(&before, d.get(), sizeof before), 0);
}

TEST(SongList, UnsafeTagsAreDroppedAndTheListStaysAligned)
{
    EXPECT_TRUE(song_list::IsSafeTag("QL01"));
    EXPECT_TRUE(song_list::IsSafeTag("a_-9"));
    // Refused tags contain path separators, dots, a colon, a space, a NUL, a byte above 0x7F or a
    // tab. Letters, digits, '_' and '-' pass.
    for (const char* bad : {"..\\a", "../a", "a/bc", "C:ab", "ab c", "QL0\0", "\x80QL0", "Q\tL0"})
        EXPECT_FALSE(song_list::IsSafeTag(bad)) << bad;

    auto d = EmptyData();
    const char* tags[] = {"..\\a", "QL01", "a/bc", "NB02"};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(d->songTags[i], tags[i], 4);
        d->scores[1][i].score = 10 + i;
    }
    // The count of removed tags is returned. The survivors move up with their score rows, and the
    // freed places have their tags and scores cleared.
    EXPECT_EQ(song_list::DropUnsafeTags(*d), 2);
    EXPECT_EQ(Tags(*d), (std::vector<std::string>{"QL01", "NB02"}));
    EXPECT_EQ(d->scores[1][0].score, 11);
    EXPECT_EQ(d->scores[1][1].score, 13);
    EXPECT_EQ(d->songTags[2][0], 0);
    EXPECT_EQ(d->scores[1][2].score, 0);
    EXPECT_EQ(d->scores[1][3].score, 0);
}

} // namespace
