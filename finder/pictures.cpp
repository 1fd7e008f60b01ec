#include "finder/pictures.h"

#include <charconv>
#include <map>
#include <stdexcept>

namespace tessaly::finder {

namespace {

// Every picture of the finder, drawn for it. A palette character stands for one pixel.
constexpr std::string_view kArt = R"art(
# Palette: one character a colour, RRGGBB; '.' is transparent.
= k 000000
= w FFFFFF
= g 808080
= l C0C0C0
= y FFF0A0
= o C09030
= b 2060D0
= B 90B8F0
= n 000080
= r 900000
= R E03030
= G 208020
= L 90D080
= c 008080
= C 80D0D0
= p 803080
= P D0A0E0
= s E8E8E8

! StandardExe
................
.kkkkkkkkkkkkkk.
.knnnnnnnnnnwnk.
.knnnnnnnnnnnnk.
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kkkkkkkkkkkkkk.
................
................

! ActiveXExe
................
.kkkkkkkkkkkkkk.
.knnnnnnnnnnwnk.
.knnnnnnnnnnnnk.
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssRRssRRk.
.ksssssssRRRRsk.
.ksssssssRRRRsk.
.kssssssRRssRRk.
.kssssssssssssk.
.kkkkkkkkkkkkkk.
................
................

! ActiveXDll
................
................
..kkkkkk.kkkkkk.
..kCCCCk.kCCCCk.
..kcccck.kcccck.
..kkkkkk.kkkkkk.
.kkkkkk.kkkkkk..
.kCCCCk.kCCCCk..
.kcccck.kcccck..
.kkkkkk.kkkkkk..
..kkkkkk.kkkkkk.
..kCCCCk.kCCCCk.
..kcccck.kcccck.
..kkkkkk.kkkkkk.
................
................

! ActiveXControl
................
.kk..k..k..k.kk.
.kk..........kk.
................
.k...........k..
....kkkkkkkk....
.k..kssssssk.k..
....ksRRRRsk....
.k..ksRRRRsk.k..
....kssssssk....
.k..kkkkkkkk.k..
................
................
.kk..........kk.
.kk..k..k..k.kk.
................

! ActiveXDesigner
................
.k..............
.kk.............
.kGk............
.kGGk...........
.kGGGk..........
.kGGkGk.........
.kGGkkGk........
.kGGk.kGk.......
.kGGk..kGk......
.kGGkkkkkGk.....
.kGGGGGGGGGk....
.kkkkkkkkkkkk...
.............oo.
............oyo.
...........kkk..

! ClassModule
................
.....kkkkkk.....
.....kPPPPk.....
.....kppppk.....
.....kkkkkk.....
.......kk.......
.......kk.......
...kkkkkkkkkk...
...k........k...
.kkkkkk..kkkkkk.
.kPPPPk..kPPPPk.
.kppppk..kppppk.
.kkkkkk..kkkkkk.
................
................
................

! DocObject
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwwwwwwwkkkk..
..kwnnnnnnnnwk..
..kwnBBBBBBnwk..
..kwnBBBBBBnwk..
..kwnnnnnnnnwk..
..kwwwwwwwwwwk..
..kwggggggggwk..
..kwwwwwwwwwwk..
..kwggggggggwk..
..kwwwwwwwwwwk..
..kwggggwwwwwk..
..kkkkkkkkkkkk..
................

! MSForm
................
.kkkkkkkkkkkkkk.
.kppppppppppppk.
.kppppppppppppk.
.kkkkkkkkkkkkkk.
.kslslslslslslk.
.kssssssssssssk.
.kslskkkkkkslsk.
.ksssklllksssk..
.kslskkkkkkslsk.
.kssssssssssssk.
.kslslslslslslk.
.kssssssssssssk.
.kkkkkkkkkkkkkk.
................
................

! PropPage
................
.kkkkkk.........
.kwwwwkkkkkkkkk.
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
.kwggggwBBBBwwk.
.kwwwwwwwwwwwwk.
.kwggggwBBBBwwk.
.kwwwwwwwwwwwwk.
.kwggggwBBBBwwk.
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
.kkkkkkkkkkkkkk.
................
................

! RelatedDocument
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwwwwwwwkkkk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwbwwwwk..
..kwwwwwbbwwwk..
..kwbbbbbbbwwk..
..kwbbbbbbbbwk..
..kwbbbbbbbwwk..
..kwwwwwbbwwwk..
..kwwwwwbwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................

! ResFile
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwwwwwwwkkkk..
..kwkkkkkkkkwk..
..kwkBBBBByBkk..
..kwkBBBBBBBkk..
..kwkBBBGBBBkk..
..kwkBBGGGBBkk..
..kwkBGGLGGBkk..
..kwkGGLLLGGkk..
..kwkkkkkkkkwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................

! StdModule
................
..kkkkkkkkkkkk..
..kCCCCCCCCCCk..
..kcccccccccck..
..kkkkkkkkkkkk..
..kwwwwwwwwwwk..
..kwkkkkkwwwwk..
..kwwwwwwwwwwk..
..kwkkkkkkkkwk..
..kwwwwwwwwwwk..
..kwkkkkkkwwwk..
..kwwwwwwwwwwk..
..kwkkkwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................

! UserControl
................
................
..ggggggggggggg.
..g...........g.
..g.kkkkkkkkk.g.
..g.kssssssgk.g.
..g.kswwwwsgk.g.
..g.kswwwwsgk.g.
..g.ksssssggk.g.
..g.kgggggggk.g.
..g.kkkkkkkkk.g.
..g...........g.
..ggggggggggggg.
................
................
................

! VBForm
................
.kkkkkkkkkkkkkk.
.knnnnnnnnnnwnk.
.knnnnnnnnnnnnk.
.kkkkkkkkkkkkkk.
.kslslslslslslk.
.kssssssssssssk.
.kslslslslslslk.
.kssssssssssssk.
.kslslslslslslk.
.kssssssssssssk.
.kslslslslslslk.
.kssssssssssssk.
.kkkkkkkkkkkkkk.
................
................

! VBMDIForm
kkkkkkkkkkkk....
knnnnnnnnnnk....
kkkkkkkkkkkk....
kgggggggggggk...
kgggkkkkkkkkkkkk
kgggknnnnnnnnnnk
kgggkkkkkkkkkkkk
kgggkssssssssssk
kgggkssssssssssk
kgggkssssssssssk
kkkkkssssssssssk
....kssssssssssk
....kssssssssssk
....kkkkkkkkkkkk
................
................

! Close
................
................
..oooo..........
.oyyyyo.........
.oooooooooooooo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oyyyyyyyyyyyyo.
.oooooooooooooo.
................
................

! Open
................
................
..oooo..........
.oyyyyo.........
.oyyyyooooooo...
.oyyyyyyyyyyo...
.oyyoooooooooooo
.oyoyyyyyyyyyyo.
.oyoyyyyyyyyyyo.
.ooyyyyyyyyyyo..
.ooyyyyyyyyyyo..
.oyyyyyyyyyyo...
.oyyyyyyyyyyo...
.ooooooooooo....
................
................

! Code
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwggggwwkkkk..
..kwwwwwwwwwwk..
..kwgggggggwwk..
..kwwwwwwwwwwk..
..kwwwggggggwk..
..kwwwwwwwwwwk..
..kwwwgggggwwk..
..kwwwwwwwwwwk..
..kwgggggwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................

! Procedure
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwwwwwwwkkkk..
..kwwnnnnnwwwk..
..kwwnnwwnnwwk..
..kwwnnwwnnwwk..
..kwwnnwwnnwwk..
..kwwnnnnnwwwk..
..kwwnnwwwwwwk..
..kwwnnwwwwwwk..
..kwwnnwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................

! Info
................
.....bbbbbb.....
...bbbbbbbbbb...
..bbbbbwwbbbbb..
..bbbbbwwbbbbb..
.bbbbbbbbbbbbbb.
.bbbbbwwwbbbbbb.
.bbbbbbwwbbbbbb.
.bbbbbbwwbbbbbb.
.bbbbbbwwbbbbbb.
..bbbbbwwbbbbb..
..bbbbwwwwbbbb..
...bbbbbbbbbb...
.....bbbbbb.....
................
................

! Binoculars
................
................
...kkk....kkk...
..kgggk..kgggk..
..kgggk..kgggk..
..kgggkkkkgggk..
.kkkkkkkkkkkkkk.
.kgggkkggkkgggk.
kkkkkkkkkkkkkkkk
kBBBBkk..kkBBBBk
kBwBBBk..kBwBBBk
kBBBBBk..kBBBBBk
kBBBBBk..kBBBBBk
.kBBBk....kBBBk.
..kkk......kkk..
................

! ExpandTree
................
.kkk............
.kyk............
.kkk............
..k.............
..kkkkk.........
..k...k.........
..k..kkk........
..k..kGk...b....
..k..kkk...bb...
..k.......bbbbb.
..kkkkk...bbbbbb
......k...bbbbb.
.....kkk...bb...
.....kGk...b....
.....kkk........

! CollapseTree
................
.kkk............
.kyk............
.kkk............
..k.............
..kkkkk.........
..k...k.........
..k..kkk........
..k..kGk.....b..
..k..kkk....bb..
..k........bbbbb
..kkkkk...bbbbbb
......k....bbbbb
.....kkk....bb..
.....kGk.....b..
.....kkk........

! ClearHistory
................
.kkkkkkkkkkkk...
.kwwwwwwwwwwk...
.kwggggggwwwk...
.kwwwwwwwwwwk...
.kwgggggggwwk.rr
.kwwwwwwwwwwkrr.
.kwggggggwwwrr..
.kwwwwwwwwwrrk..
.kwgggggwwrrwk..
.krrwwwwwrrwwk..
.kwrrwwwrrwwwk..
.kwwrrwrrwwwwk..
.kwwwrrrwwwwwk..
.kkkkrrrkkkkkk..
....rr.rr.......
)art";

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw std::invalid_argument("picture art line " + std::to_string(line) + ": " + what);
}

Pixel ParseColour(std::string_view hex, std::size_t line) {
  std::uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
  if (hex.size() != 6 || error != std::errc() || end != hex.data() + hex.size()) {
    Fail(line, "a colour is six hexadecimal digits");
  }
  return 0xFF000000U | rgb;
}

}  // namespace

std::vector<Picture> DecodePictures(std::string_view art) {
  std::map<char, Pixel> palette{{'.', 0}};
  std::vector<Picture> pictures;
  int row = Picture::kSize;  // rows of the current picture read so far
  std::size_t lineNumber = 0;
  while (!art.empty()) {
    const std::size_t end = art.find('\n');
    std::string_view line = art.substr(0, end);
    art.remove_prefix(end == std::string_view::npos ? art.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '=') {
      if (line.size() != 10 || line[1] != ' ' || line[3] != ' ') {
        Fail(lineNumber, "a palette line reads \"= c RRGGBB\"");
      }
      palette[line[2]] = ParseColour(line.substr(4), lineNumber);
    } else if (line.front() == '!') {
      if (row != Picture::kSize) {
        Fail(lineNumber, "the picture before has fewer than 16 rows");
      }
      if (line.size() < 3 || line[1] != ' ') {
        Fail(lineNumber, "a picture starts with \"! Name\"");
      }
      pictures.push_back({std::string(line.substr(2)), {}});
      row = 0;
    } else {
      if (pictures.empty() || row == Picture::kSize) {
        Fail(lineNumber, "a row outside a picture");
      }
      if (line.size() != Picture::kSize) {
        Fail(lineNumber, "a row has 16 pixels");
      }
      for (int x = 0; x < Picture::kSize; ++x) {
        const auto colour = palette.find(line[static_cast<std::size_t>(x)]);
        if (colour == palette.end()) {
          Fail(lineNumber,
               std::string("no colour for '") + line[static_cast<std::size_t>(x)] + "'");
        }
        pictures.back().pixels[Picture::Offset(x, row)] = colour->second;
      }
      ++row;
    }
  }
  if (row != Picture::kSize) {
    Fail(lineNumber, "the last picture has fewer than 16 rows");
  }
  return pictures;
}

const std::vector<Picture>& FinderPictures() {
  static const std::vector<Picture> pictures = DecodePictures(kArt);
  return pictures;
}

const Picture& FinderPicture(std::string_view name) {
  // The Show Procedure Names toggle wears the procedure node's page.
  if (name == "ProcedurePage") {
    name = "Procedure";
  }
  for (const Picture& picture : FinderPictures()) {
    if (picture.name == name) {
      return picture;
    }
  }
  throw std::out_of_range("no picture named " + std::string(name));
}

std::string_view FinderPictureArt() {
  return kArt;
}

}  // namespace tessaly::finder
