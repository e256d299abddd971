/*
 * Tests ParseSeriesListing, which splits a folder listing into entries, each with a lower-cased
 * code and a display text. It also tests SeriesDisplayName, which gives a fixed name for known
 * codes and returns any other code unchanged. The table pins down exactly how names are cut at
 * slashes, including odd inputs, so the parser's quirks are kept as they are.
 */
#include "client/settings/series_catalogue.h"
#include "tests/support/editing_support.h"

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using namespace Qt::Literals::StringLiterals;

// Projects entries to their codes, in order, so a whole list compares in one assertion.
QStringList codesOf(const QList<SeriesEntry>& entries)
{
    QStringList codes;
    for (const SeriesEntry& entry : entries)
        codes.append(entry.code);
    return codes;
}

QStringList displayTextsOf(const QList<SeriesEntry>& entries)
{
    QStringList texts;
    for (const SeriesEntry& entry : entries)
        texts.append(entry.displayText);
    return texts;
}

// Codes are lower-cased, and an unknown code shows as itself. "./" and "../" are skipped only
// before the first name. After a name, "../" yields an entry whose text starts at the previous
// name, line end included. Text with no slash joins the next folder, and text after the last slash
// is dropped. Codes are matched whole, so "tptcc2" does not become "tptcc".
TEST(SeriesCatalogue, ParsesTheListingAsTheParserReadsIt)
{
    struct Row {
        const char* name;
        QString listing;
        QStringList codes;
        QStringList displayTexts;
    };
    const Row rows[] = {
        {"two folders",
         u"cup/\r\ngns/\r\n"_s,
         {u"cup"_s, u"gns"_s},
         {u"Winston Cup"_s, u"Busch Grand National"_s}},
        {"upper case folder", u"CUP/\r\n"_s, {u"cup"_s}, {u"Winston Cup"_s}},
        {"unknown folder shown under its code", u"MySeries/\r\n"_s, {u"myseries"_s}, {u"myseries"_s}},
        {"a dot inside a name is kept", u"aero.88/\r\n"_s, {u"aero.88"_s}, {u"aero.88"_s}},
        {"dot folders before the first name are ignored",
         u"./\r\n../\r\nasa/\r\n"_s,
         {u"asa"_s},
         {u"ASA Series"_s}},
        {"dot folder after a name ends a name from that name's start",
         u"cup/\r\n../"_s,
         {u"cup"_s, u"cup/\r\n.."_s},
         {u"Winston Cup"_s, u"cup/\r\n.."_s}},
        {"a file without a slash is joined to the next folder",
         u"notes\r\ncup/"_s,
         {u"notes\r\ncup"_s},
         {u"notes\r\ncup"_s}},
        {"a slash right behind a slash", u"cup//"_s, {u"cup"_s, u"cup/"_s}, {u"Winston Cup"_s, u"cup/"_s}},
        {"text behind the last slash gives nothing",
         u"owr/\r\nreadme"_s,
         {u"owr"_s},
         {u"Open Wheel Racing"_s}},
        {"a slash before any name is ignored", u"/\r\nirc/"_s, {u"irc"_s}, {u"IROC"_s}},
        {"empty listing", QString(), {}, {}},
        {"line ends only", u"\r\n\r\n"_s, {}, {}},
        {"a code that only differs in length from a known one",
         u"tptcc2/\r\ntptcc/\r\n"_s,
         {u"tptcc2"_s, u"tptcc"_s},
         {u"USPITS tptcc v2"_s, u"USPITS tptcc"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<SeriesEntry> entries = ParseSeriesListing(row.listing);
        EXPECT_EQ(codesOf(entries), row.codes);
        EXPECT_EQ(displayTextsOf(entries), row.displayTexts);
    }
}

// The lookup is exact and case-sensitive, so "CUP" and "cup " fall back to themselves. The listing
// parser lower-cases before it looks up.
TEST(SeriesCatalogue, KnownCodesHaveTheirDisplayNames)
{
    const std::pair<QString, QString> names[] = {
        {u"cup"_s, u"Winston Cup"_s},
        {u"gns"_s, u"Busch Grand National"_s},
        {u"cts"_s, u"Craftsman Truck Series"_s},
        {u"pta"_s, u"PWF Trans Am"_s},
        {u"tptcc"_s, u"USPITS tptcc"_s},
        {u"tptcc2"_s, u"USPITS tptcc v2"_s},
        {u"irc"_s, u"IROC"_s},
        {u"aero88"_s, u"Aero 88"_s},
        {u"owr"_s, u"Open Wheel Racing"_s},
        {u"asa"_s, u"ASA Series"_s},
        {u"nnws"_s, u"Nascar N Weekly Series"_s},
        {u"wrs"_s, u"Weekly Racing Series"_s},
        {u"rdgtp"_s, u"RAZ day"_s},
        {u"rdgtn"_s, u"RAZ night"_s},
        {u"CUP"_s, u"CUP"_s},
        {u"cup "_s, u"cup "_s},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(SeriesDisplayName(code), name) << code.toStdString();
}

// Codes run s19x down to s00x and then a known code. All 21 come back unsorted, and the last still
// gets its display name.
TEST(SeriesCatalogue, KeepsEverySeriesInListingOrder)
{
    QString listing;
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString code = u"s%1x"_s.arg(19 - i, 2, 10, QLatin1Char('0'));
        listing += code + u"/\r\n"_s;
        expected.append(code);
    }
    listing += u"rdgtn/\r\n"_s;
    expected.append(u"rdgtn"_s);

    const QList<SeriesEntry> entries = ParseSeriesListing(listing);
    EXPECT_EQ(codesOf(entries), expected);
    EXPECT_EQ(entries.last().displayText, u"RAZ night"_s);
}

TEST(SeriesCatalogue, ANameCutByTheListingLimitGivesNoEntry)
{
    // 100 folders of 11 characters each; the 1024-character cut falls inside the 94th name.
    QString listing;
    for (int i = 0; i < 100; ++i)
        listing += u"series%1/\r\n"_s.arg(i, 2, 10, QLatin1Char('0'));
    // 93 names of 11 characters make 1023 characters, so the cut keeps just the "s" of series93.
    const QString cut = listing.left(1024);
    ASSERT_FALSE(cut.endsWith(u"/\r\n"_s));

    const QList<SeriesEntry> entries = ParseSeriesListing(cut);
    // That lone "s" has no slash behind it, so it gives no entry, and series92 is the last.
    ASSERT_EQ(entries.size(), 93);
    EXPECT_EQ(entries.last().code, u"series92"_s);
}

} // namespace
} // namespace tollvex
