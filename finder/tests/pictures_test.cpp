// The finder's pictures: every picture the image list and the buttons name is drawn, at 16 x 16,
// with the colours its description gives; and the art's format is checked line by line.

#include "finder/pictures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "finder/udui.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/recording_platform.h"
#include "search/tables.h"

namespace tessaly::finder {
namespace {

TEST(PicturesTest, TheImageListsPicturesComeFirstInTheOrderOfItsKeys) {
  const auto& pictures = FinderPictures();
  ASSERT_GE(pictures.size(), search::kPictureKeys.size());
  for (std::size_t i = 0; i < search::kPictureKeys.size(); ++i) {
    EXPECT_EQ(pictures[i].name, search::kPictureKeys[i]);
  }
}

TEST(PicturesTest, EveryControlPictureIsDrawnAndNoneIsBlank) {
  udUI document(std::make_shared<host::memory::MemorySettingsStore>(),
                std::make_shared<host::memory::RecordingPlatform>());
  for (Control* control : document.Controls()) {
    if (!control->Picture().empty()) {
      EXPECT_NO_THROW(FinderPicture(control->Picture())) << control->Name();
    }
  }
  for (const Picture& picture : FinderPictures()) {
    int drawn = 0;
    for (int y = 0; y < Picture::kSize; ++y) {
      for (int x = 0; x < Picture::kSize; ++x) {
        drawn += picture.Transparent(x, y) ? 0 : 1;
      }
    }
    EXPECT_GT(drawn, 40) << picture.name;
  }
  EXPECT_EQ(&FinderPicture("ProcedurePage"), &FinderPicture("Procedure"));
  EXPECT_THROW(FinderPicture("Nothing"), std::out_of_range);
}

TEST(PicturesTest, TheFoldersArePaleYellowAndInfoIsABlueDiscWithAWhiteLetter) {
  const Picture& closed = FinderPicture("Close");
  EXPECT_EQ(closed.At(5, 8), 0xFFFFF0A0U);
  const Picture& info = FinderPicture("Info");
  EXPECT_EQ(info.At(2, 7), 0xFF2060D0U);
  EXPECT_EQ(info.At(7, 8), 0xFFFFFFFFU);
  EXPECT_NE(FinderPicture("Open").pixels, closed.pixels);
  EXPECT_NE(FinderPicture("ExpandTree").pixels, FinderPicture("CollapseTree").pixels);
}

TEST(PicturesTest, ArtThatBreaksTheFormatIsRefusedWithItsLine) {
  const std::string row(16, 'k');
  std::string rows;
  for (int i = 0; i < 16; ++i) {
    rows += row + "\n";
  }
  const std::string palette = "= k 000000\n";
  EXPECT_EQ(DecodePictures(palette + "! A\n" + rows).size(), 1U);
  const struct {
    std::string art;
    std::string message;
  } cases[] = {
      {palette + "! A\n" + rows.substr(17), "line 17: the last picture has fewer than 16 rows"},
      {palette + "! A\n" + "kkk\n", "line 3: a row has 16 pixels"},
      {palette + "! A\n" + std::string(16, 'z') + "\n", "line 3: no colour for 'z'"},
      {"= k 00000G\n", "line 1: a colour is six hexadecimal digits"},
      {"=k 000000\n", "line 1: a palette line reads"},
      {palette + row + "\n", "line 2: a row outside a picture"},
      {palette + "! A\n" + "! B\n", "line 3: the picture before has fewer than 16 rows"},
  };
  for (const auto& c : cases) {
    try {
      DecodePictures(c.art);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tessaly::finder
