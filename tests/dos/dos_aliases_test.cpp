// The DOS names of a directory's host names: plain names, case groups and aliases.
#include "util/dos/dos_aliases.h"
#include "util/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using Names = std::vector<std::string>;

std::map<std::string, std::string> DosNamesByHost(const Names& hostNames) {
  std::vector<std::string> dos = dos::DosNamesOf(hostNames);
  std::map<std::string, std::string> byHost;
  for (size_t i = 0; i < hostNames.size(); ++i) byHost[hostNames[i]] = dos[i];
  return byHost;
}

// One directory that holds every kind of name.
const std::pair<std::string, std::string> kDirectory[] = {
    {"Ground floor.dxf", "GROU~HM4.DXF"},       // a blank
    {"elevations.dwg", "ELEV~N0T.DWG"},         // a base name longer than 8
    {"Long drawing name.dwg", "LONG~2RS.DWG"},  //
    {"a.b.c", "AB~V27.C"},                      // many dots: the last one's extension
    {".git", "~ZNJ.GIT"},                       // a leading dot
    {"\xC3\x84rger.dwg", "RGER~XFE.DWG"},       // a non-ASCII letter is left out
    {"x+y.dwg", "XY~DQZ.DWG"},                  // a character that DOS refuses
    {"verylongname", "VERY~OR0"},               // no extension
    {"foo.", "FOO~H4R"},                        // an empty extension
    {"plot.dwgx", "PLOT~IFE.DWG"},              // an extension longer than 3
    {"HOUSE.DWG", "HOUSE.DWG"},                 // a case group's upper-case member
    {"House.Dwg", "HOUS~3RJ.DWG"},              //
    {"house.dwg", "HOUS~5VZ.DWG"},              //
    {"Plan.dwg", "PLAN.DWG"},                   // none upper case: the first in byte order
    {"pLAN.dwg", "PLAN~NVQ.DWG"},               //
    {"plan.dwg", "PLAN~B46.DWG"},               //
    {"notes.txt", "NOTES.TXT"},                 // valid names, in upper case
    {"A%B.DWG", "A%B.DWG"},                     //
    {"con.dwg", "CON.DWG"},                     // a device name: an alias never is one
    {"GROU~HM5.DXF", "GROU~HM5.DXF"},           // a plain name in an alias's form
};

TEST(DosAliases, EveryHostNameGetsOneDosName) {
  Names hostNames;
  for (const auto& [host, dos] : kDirectory) hostNames.push_back(host);
  std::map<std::string, std::string> byHost = DosNamesByHost(hostNames);
  for (const auto& [host, dos] : kDirectory) EXPECT_EQ(byHost[host], dos) << host;
  // The same in any order of the directory.
  std::reverse(hostNames.begin(), hostNames.end());
  EXPECT_EQ(DosNamesByHost(hostNames), byHost);
}

TEST(DosAliases, AliasesDependOnTheOtherNamesOnlyWhenTheyCollide) {
  struct Case {
    Names hostNames;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      // Two names with one alias: the smaller host name keeps it, the other takes the next.
      {{"Sheet 811.dwg", "Sheet 749.dwg"},
       {{"Sheet 749.dwg", "SHEE~3RE.DWG"}, {"Sheet 811.dwg", "SHEE~3RF.DWG"}}},
      // A plain name in the alias's place moves the alias on.
      {{"Ground floor.dxf", "GROU~HM4.DXF"},
       {{"Ground floor.dxf", "GROU~HM5.DXF"}, {"GROU~HM4.DXF", "GROU~HM4.DXF"}}},
      // ... but not when only its other case is there: that is a plain name too.
      {{"Ground floor.dxf", "grou~hm4.dxf"},
       {{"Ground floor.dxf", "GROU~HM5.DXF"}, {"grou~hm4.dxf", "GROU~HM4.DXF"}}},
      // A case group's plain name moves when an upper-case member comes.
      {{"House.Dwg", "house.dwg"}, {{"House.Dwg", "HOUSE.DWG"}, {"house.dwg", "HOUS~5VZ.DWG"}}},
      {{"House.Dwg", "house.dwg", "HOUSE.DWG"},
       {{"House.Dwg", "HOUS~3RJ.DWG"}, {"house.dwg", "HOUS~5VZ.DWG"}, {"HOUSE.DWG", "HOUSE.DWG"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNamesByHost(c.hostNames), c.expected);

  // New names that collide with nothing change no alias.
  Names before = {"Ground floor.dxf", "elevations.dwg", "House.Dwg", "house.dwg"};
  Names after = before;
  for (const char* added : {"Roof plan.dxf", "B.DWG", "site.dwg", "zzz long name"}) {
    after.push_back(added);
  }
  std::map<std::string, std::string> old = DosNamesByHost(before), now = DosNamesByHost(after);
  for (const std::string& name : before) EXPECT_EQ(now[name], old[name]) << name;
}

TEST(DosAliases, EachDosNameLeadsBackToItsHostNameInAnyCase) {
  Names hostNames;
  for (const auto& [host, dos] : kDirectory) hostNames.push_back(host);
  for (const auto& [host, dos] : kDirectory) {
    EXPECT_EQ(dos::HostNameShownAs(hostNames, dos), host) << dos;
    std::string lower = dos;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(dos::HostNameShownAs(hostNames, lower), host) << lower;
  }
  for (const char* shownByNone : {"GROU~HM6.DXF", "GROUND.DXF", "X~ABC", "ELEVATIO.DWG"}) {
    EXPECT_EQ(dos::HostNameShownAs(hostNames, shownByNone), "") << shownByNone;
  }
}

// Many names of few letters, so that case groups and alias collisions are common: every DOS
// name is a valid one, none is given twice, and each leads back to its host name.
TEST(DosAliases, ADirectoryOfCollidingNamesStillGivesEachItsOwnDosName) {
  std::mt19937 random(21);
  const std::string letters = "aAbB .~1";
  std::set<std::string> unique;
  while (unique.size() < 3000) {
    std::string name;
    for (size_t n = 1 + random() % 9; n > 0; --n) name += letters[random() % letters.size()];
    if (name != "." && name != "..") unique.insert(name + (random() % 2 ? ".dwg" : ""));
  }
  Names hostNames(unique.begin(), unique.end());
  std::shuffle(hostNames.begin(), hostNames.end(), random);
  std::vector<std::string> dos = dos::DosNamesOf(hostNames);
  std::set<std::string> given;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    ASSERT_TRUE(dos::IsDosName(dos[i])) << hostNames[i] << " " << dos[i];
    EXPECT_TRUE(given.insert(dos[i]).second) << dos[i];
  }
  for (size_t i = 0; i < hostNames.size(); i += 29) {
    EXPECT_EQ(dos::HostNameShownAs(hostNames, dos[i]), hostNames[i]) << dos[i];
  }
}

// Names made to share one hash, the last value of all, take the values after it in byte order
// of their names, wrapping round to 0 and passing over the plain names that stand in the run.
TEST(DosAliases, ACrowdOfOneHashTakesTheValuesAfterItInTurn) {
  Names crowd;
  for (int n = 0; crowd.size() < 40; ++n) {
    std::string name = "sheet-" + std::to_string(n) + ".dwg";
    if (dos::AliasHash(name) == dos::kAliasHashValues - 1) crowd.push_back(name);
  }
  Names hostNames = crowd;
  hostNames.push_back("SHEE~002.DWG");  // a plain name in the run's way
  hostNames.push_back("SHEE~003.DXF");  // of another extension: not in the way
  std::reverse(hostNames.begin(), hostNames.end());
  std::vector<std::string> dos = dos::DosNamesOf(hostNames);
  Names sorted = crowd;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint32_t> expected = {dos::kAliasHashValues - 1, 0, 1, 3};
  for (uint32_t value = 4; expected.size() < sorted.size(); ++value) expected.push_back(value);
  for (size_t i = 0; i < sorted.size(); ++i) {
    size_t at = std::find(hostNames.begin(), hostNames.end(), sorted[i]) - hostNames.begin();
    EXPECT_EQ(dos[at], dos::AliasWithHash(sorted[i], expected[i])) << sorted[i];
    EXPECT_EQ(dos::HostNameShownAs(hostNames, dos[at]), sorted[i]) << dos[at];
  }
  EXPECT_EQ(dos::HostNameShownAs(hostNames, "SHEE~002.DWG"), "SHEE~002.DWG");
}

TEST(DosAliases, TheHashIsFixed) {
  // FNV-1a of the bytes: the same in every process and on every workstation.
  EXPECT_EQ(dos::AliasHash(""), 14695981039346656037u % dos::kAliasHashValues);
  EXPECT_EQ(dos::AliasWithHash("Ground floor.dxf", 0), "GROU~000.DXF");
  EXPECT_EQ(dos::AliasWithHash("Ground floor.dxf", dos::kAliasHashValues - 1), "GROU~ZZZ.DXF");
}

}  // namespace
