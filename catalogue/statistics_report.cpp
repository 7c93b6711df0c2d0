// The lines of HP_STAT.PRN.
#include <cmath>
#include <cstdio>

#include "catalogue/statistics.h"
#include "base/cp437.h"
#include "screen/text.h"

// A number longer than width is returned whole, so a large value widens its line rather than
// losing digits.
std::string RightAligned(int64_t value, int width) {
  std::string digits = std::to_string(value);
  // The size test has to come first: width - digits.size() is unsigned and would wrap to a huge
  // count for a longer number.
  return digits.size() >= static_cast<size_t>(width) ? digits : std::string(width - digits.size(), ' ') + digits;
}

// scaled counts units of the last printed place: whole percents for 0 decimals, tenths otherwise.
// With one decimal, 1 of 3 gives 333.33, floored to 333 and printed as 33.3.
std::string Percent(int64_t part, int64_t whole, int decimals, int width) {
  double scaled = 0;
  if (whole != 0) {
    // part * 100 first: an exact half stays exact and is rounded up.
    double scale = decimals == 0 ? 100.0 : 1000.0;
    // With no decimals, 1 of 8 gives 12.5, which the half test below raises to 13.
    double exact = static_cast<double>(part) * scale / static_cast<double>(whole);
    scaled = std::floor(exact);
    if (exact - scaled >= 0.5) scaled += 1;
    scaled += 0.0;  // never "-0"
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, decimals == 0 ? scaled : scaled / 10);
  std::string text = buf;
  return text.size() >= static_cast<size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

// Both forms take six characters, which keeps the columns aligned: 999999 stays in bytes, 1000000
// becomes " 976Ko" (the division truncates). From 10240000 bytes on, the kilobytes need a fifth
// digit and the text grows.
std::string SizeText(int64_t size) {
  return size > 999999 ? RightAligned(size / 1024, 4) + "Ko" : RightAligned(size, 6);
}

std::vector<std::string> ReportHeading() {
  return {"",
          base::Cp("        ╔══════════════════╗ "),
          base::Cp("        ║ ░▒▓ RU Zedov ▓▒░ ║█"),
          base::Cp("        ╟──────────────────╢█"),
          base::Cp("        ║  -> STATISTIQUES ║█"),
          base::Cp("        ╚══════════════════╝█"),
          base::Cp("         ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"),
          ""};
}

namespace {

const std::string kSigma = "\xE4";  // Σ

std::string CatalogueLine(const CatalogueStat& c, int64_t totalSize) {
  // PadChar is shared state read by TrimRight and PadRight, so it must be 0 while the stored
  // padding is removed and '.' only afterwards, for the dot leader.
  PadChar = 0;
  std::string name = TrimRight(c.Name);
  PadChar = '.';
  std::string line = " . " + PadRight(name, 8) + "..";
  PadChar = 0;
  // Four dots stand for a zero count, as wide as three digits and a dot. Ratings without a column
  // are not printed, so a row can add up to less than Files.
  for (int k = 0; k < kRatingColumns; ++k) line += c.Ratings[k] == 0 ? "...." : RightAligned(c.Ratings[k], 3) + ".";
  line += '.';
  line += RightAligned(c.Files, 4);
  line += ' ';
  line += SizeText(c.Size);
  line += ' ';
  line += Percent(c.Size, totalSize, 0, 2);
  line += '%';
  return line;
}

}  // namespace

std::vector<std::string> CatalogueTable(const StatisticsTally& t) {
  std::vector<std::string> lines = {"  CATALOGUE  ???  AB  B  TB  !E!  Nb f Taille", std::string(51, '\xC4')};
  for (const CatalogueStat& c : t.Catalogues) lines.push_back(CatalogueLine(c, t.TotalSize));
  // ShowReport moves the cursor down itself only after lines of at most 50 characters; at 51 this
  // rule relies on wrapping instead.
  const std::string rule(51, '\xCD');
  lines.push_back(rule);
  std::string counts =
      "  TOTAUX " + RightAligned(static_cast<int64_t>(t.Catalogues.size()), 2) + " " + RightAligned(t.Ratings[0], 4);
  for (int c = 1; c < kRatingColumns; ++c) {
    counts += ' ';
    counts += RightAligned(t.Ratings[c], 3);
  }
  counts += "  " + RightAligned(t.Records, 4) + " " + SizeText(t.TotalSize) + "(" + kSigma + ")";
  lines.push_back(counts);
  std::string shares = "  TOTAUX     ";
  // Shares are of all records and each is rounded alone, so they need not total 100: three equal
  // thirds print as 33 each.
  for (int c = 0; c < kRatingColumns; ++c)
    shares += Percent(t.Ratings[c], t.Records, 0, 2) + (c < kRatingColumns - 1 ? "% " : "%       ");
  shares += SizeText(t.DiskSize) + "(DOS)";
  lines.push_back(shares);
  lines.push_back(rule);
  return lines;
}

// Expects the list already sorted by RankAuthors: the rank is just the position, so equal counts
// still get successive numbers.
std::vector<std::string> AuthorRanking(const std::vector<AuthorStat>& ranked) {
  std::vector<std::string> lines = {"", "  ****** TOP DES PROGRAMMEURS : ******", ""};
  PadChar = ' ';
  for (size_t i = 0; i < ranked.size(); ++i) {
    const AuthorStat& a = ranked[i];
    lines.push_back("  " + RightAligned(static_cast<int64_t>(i + 1), 2) + ". " + PadRight(a.Name, 8) + " avec " +
                    RightAligned(a.Objects, 2) + " objets(" + RightAligned(a.Size, 6) + "c)");
  }
  PadChar = 0;
  // The title of the library table is added here, so the LibraryLine rows must follow directly.
  lines.insert(lines.end(), {"", "  ****** REFERENCE DES LIBRAIRIES : ******", "",
                             base::Cp("fiche NOM         CATALOGUE AUTEUR     TAILLE N°lib"),
                             base::Cp("      ──────────── ──────── ────────   ────── ═════")});
  return lines;
}

std::string LibraryLine(const BibleRecord& r, uint32_t j) {
  PadChar = 0;
  std::string name = TrimRight(FieldText(r.Name)), catalogue = TrimRight(FieldText(r.Catalogue));
  std::string author = TrimRight(FieldText(r.Author)), state = TrimRight(FieldText(r.State));
  // Switched only after the four trims, which need PadChar 0; the columns are then filled with
  // spaces.
  PadChar = ' ';
  std::string line = RightAligned(j, 4) + ". " + PadRight(name, 12) + " " + PadRight(catalogue, 8) + " " +
                     PadRight(author, 8) + " " + NumberText(r.Size) + " " + PadRight(state, 4);
  PadChar = 0;
  return line;
}

std::vector<std::string> LibraryFooter(const StatisticsTally& t) {
  const auto libraries = static_cast<int64_t>(t.Libraries.size());
  return {base::Cp("      ──────────── ──────── ────────   ────── ═════"),
          "      Nombre de librairies : " + RightAligned(libraries, 4) + "  soit " +
              Percent(libraries, t.Records, 1, 2) + " %",
          ""};
}

std::vector<std::string> Calendar(const StatisticsTally& t) {
  std::vector<std::string> lines = {"  ****** CALENDRIER 19XX ******", "",
                                    "JAN FEV MAR AVR MAI JUI JUI AOU SEP OCT NOV DEC", std::string(47, '\xC4')};
  std::string counts, shares;
  // Month values 0 and 13 to 15 are tallied but not shown, so the shares may fall short of 100.
  // Counts and shares both use four-character cells, matching the month titles.
  for (int month = 1; month <= 12; ++month) {
    counts += RightAligned(t.Months[month], 3) + " ";
    shares += Percent(t.Months[month], t.Records, 0, 2) + "% ";
  }
  lines.push_back(counts);
  lines.push_back(shares);
  return lines;
}
