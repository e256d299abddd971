/*
 * Property checks run on arbitrary fuzzer bytes. Each returns a Finding: a message when the code
 * under test breaks a stated rule, and nothing otherwise. The public Check functions turn the
 * input into what each parser or editor takes, and InputReader hands out bytes as numbers, text
 * and zero-separated segments. Some checks compare the real code with a small model, such as
 * BufferModel for TextBuffer. Others check invariants of the result, or run the code again on
 * altered input and require the same outcome, for example an FTP address with its password
 * replaced.
 */
#include "fuzz/fuzz_checks.h"

#include "client/settings/series_catalogue.h"
#include "client/settings/setting_keys.h"
#include "client/settings/text_buffer.h"
#include "client/workflow/server_directory.h"
#include "common/ftp_listing.h"
#include "common/ftp_url.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <set>
#include <tuple>
#include <vector>

namespace tollvex::fuzz {

namespace {

std::string describe(const QString& text)
{
    return text.toStdString();
}

// Copies the fuzzer's bytes into a QByteArray that owns its storage.
QByteArray bytesOf(Bytes input)
{
    return QByteArray(reinterpret_cast<const char*>(input.data()), static_cast<qsizetype>(input.size()));
}

// Reads the fuzzer's bytes as values; past the end every read gives zeros, so any input is whole.
class InputReader {
public:
    explicit InputReader(Bytes input)
        : m_input(input)
    {
    }

    bool atEnd() const { return m_pos >= m_input.size(); }

    // Past the end each call returns 0 without advancing, so reads never fail and a short input
    // simply continues as zeros.
    std::uint8_t byte() { return atEnd() ? 0 : m_input[m_pos++]; }

    // Mostly small numbers, sometimes any 32-bit one, so that clamps and overflow edges are reached.
    int number(int size)
    {
        // The first byte picks the form. 0 gives a sign-extended byte (-128..127), 1 a 16-bit
        // value from two bytes, 2 any int from four bytes, high first, and 3 gives `size` plus
        // -128..127, so positions around the text's end come up often. With size 10 and bytes 3
        // and 0xFE, case 3 gives 10 - 2 = 8.
        switch (byte() % 4) {
        case 0:
            return static_cast<std::int8_t>(byte());
        case 1:
            return static_cast<std::int16_t>(byte() | (byte() << 8));
        case 2: {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value = (value << 8) | byte();
            return std::bit_cast<std::int32_t>(value);
        }
        default:
            return size + static_cast<std::int8_t>(byte());
        }
    }

    // A typed text: bytes as Latin-1, except three that stand for characters one byte cannot hold
    // (a euro sign and the halves of a surrogate pair, which may also come alone).
    QString text(std::size_t length)
    {
        QString result;
        // Stops early at the input's end, so the text may be shorter than `length`.
        for (std::size_t i = 0; i < length && !atEnd(); ++i) {
            const std::uint8_t b = byte();
            if (b == 0x80)
                result += QChar(char16_t(0x20AC));
            else if (b == 0x81)
                result += QChar(char16_t(0xD83D));
            else if (b == 0x82)
                result += QChar(char16_t(0xDE00));
            else
                result += QChar(char16_t(b));
        }
        return result;
    }

    // The bytes up to the next 0 byte (or the end), which is skipped.
    Bytes segment()
    {
        // min covers a position already past the end, which happens once an earlier segment has
        // consumed the last byte; the result is then an empty span.
        const std::size_t start = std::min(m_pos, m_input.size());
        std::size_t end = start;
        while (end < m_input.size() && m_input[end] != 0)
            ++end;
        // Moves past the terminating zero. At the input's end this leaves m_pos one beyond the
        // size, which atEnd and the min above both allow for.
        m_pos = end + 1;
        return m_input.subspan(start, end - start);
    }

private:
    Bytes m_input;
    std::size_t m_pos = 0;
};

QString latin1(Bytes bytes)
{
    // Decodes the bytes the way file bytes are decoded, using the same conversion the buffers use.
    return TextFromFileBytes(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// What a buffer holds once `text` has gone through FileBytesFromText.
QString stored(const QString& text)
{
    return TextFromFileBytes(FileBytesFromText(text));
}

// Lower-cases only A to Z. Other letters, such as Latin-1 capitals, keep their case, which is the
// case-insensitivity BufferModel::find uses.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return folded;
}

void loadBuffer(TextBuffer& buffer, const QString& text)
{
    // Loading is done as an insertion into an empty buffer, so the text goes through the same
    // storage conversion as typed text.
    buffer.Clear();
    buffer.ReplaceSelection(text);
}

// True when `a` from `aAt` and `b` from `bAt` hold the same `length` characters.
bool sameAt(const QString& a, qsizetype aAt, const QString& b, qsizetype bAt, qsizetype length)
{
    // Any negative or out-of-range argument returns false instead of reaching sliced, so callers
    // may pass gaps they have not checked.
    if (aAt < 0 || bAt < 0 || length < 0 || aAt + length > a.size() || bAt + length > b.size())
        return false;
    return QStringView(a).sliced(aAt, length) == QStringView(b).sliced(bAt, length);
}

qsizetype countLineBreakCharacters(const QByteArray& bytes)
{
    // An upper bound on the number of line breaks: CR LF counts twice, so a real line number never
    // exceeds this count plus one.
    return bytes.count('\n') + bytes.count('\r');
}

// ---- server directory ----

Finding checkDirectoryMessage(const QString& message, const QByteArray& input)
{
    if (!message.startsWith(QStringLiteral("The server directory qzdata.txt")))
        return "directory error does not name the file: " + describe(message);
    // Fields are quoted at most 40 characters long, so junk of any size gives a short message.
    if (message.size() > 400)
        return "directory error is " + std::to_string(message.size()) + " characters long";
    // The number after "line", including any sign, must lie between 1 and the most lines the text
    // could have. A zero or negative line number is a counting error.
    static const QRegularExpression lineNumber(QStringLiteral("line (-?\\d+)"));
    const QRegularExpressionMatch match = lineNumber.match(message);
    if (match.hasMatch()) {
        const qlonglong line = match.captured(1).toLongLong();
        if (line < 1 || line > countLineBreakCharacters(input) + 1)
            return "directory error names line " + std::to_string(line) + " of a text with " +
                   std::to_string(countLineBreakCharacters(input) + 1) + " lines at most";
    }
    return std::nullopt;
}

// ---- setting values ----

struct Candidate {
    // The setting slot. For the shared password range this is slot 3.
    int slot = 0;
    // start and end bound a half-open range [start, end) in the loaded text.
    int start = 0;
    int end = 0;
    QStringList texts;      // the stored texts that differ from the loaded one
    bool mustWrite = false; // no other candidate competes for its characters
};

// Two candidates compete when they start at the same place or their ranges overlap. The start test
// catches empty ranges, which the overlap test never does: [5,5) and [5,8) compete, while [2,5)
// and [5,8) do not.
bool compete(const Candidate& a, const Candidate& b)
{
    return a.start == b.start || (a.start < b.end && b.start < a.end);
}

// Whether `after` is `before` with some candidates' ranges replaced by one of their texts, the ranges
// written being disjoint and every candidate that must be written among them.
class ReplacementMatcher {
public:
    ReplacementMatcher(const QString& before, const QString& after, const std::vector<Candidate>& candidates)
        : m_before(before)
        , m_after(after)
        , m_candidates(candidates)
    {
    }

    // Starts at the first candidate with nothing consumed. A last written start of -1 lets a
    // candidate at 0 be written.
    bool matches() { return match(0, 0, 0, -1); }

private:
    // Goes through the candidates in start order and tries to explain m_after from afterAt as
    // m_before from beforeAt. Each candidate is either written (the unchanged gap up to its start
    // matches, then one of its texts, and matching resumes at its end) or left alone. States that
    // failed are kept in m_failed, so the same state is never explored twice.
    bool match(std::size_t index, int beforeAt, qsizetype afterAt, int lastWrittenStart)
    {
        // A candidate that starts before the text already consumed, or at or before the last
        // written start, can no longer be written. If such a candidate must be written, the text
        // cannot be explained.
        while (index < m_candidates.size() &&
               (m_candidates[index].start < beforeAt || m_candidates[index].start <= lastWrittenStart)) {
            if (m_candidates[index].mustWrite)
                return false;
            ++index;
        }
        // With no candidates left, the rest of both texts must be identical and of equal length.
        if (index == m_candidates.size()) {
            const qsizetype rest = m_before.size() - beforeAt;
            return m_after.size() - afterAt == rest && sameAt(m_before, beforeAt, m_after, afterAt, rest);
        }
        const auto state = std::make_tuple(index, beforeAt, afterAt);
        if (m_failed.contains(state))
            return false;
        const Candidate& candidate = m_candidates[index];
        // The unchanged stretch before the candidate. After the skip above it is never negative.
        const int gap = candidate.start - beforeAt;
        if (sameAt(m_before, beforeAt, m_after, afterAt, gap)) {
            const qsizetype textAt = afterAt + gap;
            for (const QString& text : candidate.texts) {
                if (sameAt(text, 0, m_after, textAt, text.size()) &&
                    match(index + 1, candidate.end, textAt + text.size(), candidate.start))
                    return true;
            }
        }
        // A candidate may be left unwritten only if it does not have its characters to itself.
        if (!candidate.mustWrite && match(index + 1, beforeAt, afterAt, lastWrittenStart))
            return true;
        m_failed.insert(state);
        return false;
    }

    const QString& m_before;
    const QString& m_after;
    const std::vector<Candidate>& m_candidates;
    std::set<std::tuple<std::size_t, int, qsizetype>> m_failed;
};

// Checks one slot against its buffer. The range must lie inside the text, the loaded value must be
// exactly that text, and the value must be measured as its key's measure says. The value must also
// stand directly after its key, found case-folded no earlier than KeySearchStart and not at
// position 0. Slot 4 instead must follow slot 3's value and a '/'.
Finding checkLocatedValue(const TextBuffer& buffer, const SettingKeys& keys, const LoadedValues& loaded,
                          int slot)
{
    const QString& text = buffer.WholeText();
    const ValuePositions& positions = loaded.positions;
    const std::string where = "slot " + std::to_string(slot) + ": ";
    const auto index = static_cast<std::size_t>(slot);
    if (!positions.located(slot)) {
        // A slot that was not located must carry neither a value nor a length.
        if (loaded.values[index] || positions.ValueLength[index] != 0)
            return where + "a slot not located has a value";
        return std::nullopt;
    }
    const int start = positions.ValueStart[index];
    const int length = positions.ValueLength[index];
    if (length < 0 || start + length > text.size())
        return where + "value range " + std::to_string(start) + "+" + std::to_string(length) +
               " lies outside a text of " + std::to_string(text.size());
    const QString value = text.mid(start, length);
    if (!loaded.values[index] || *loaded.values[index] != value)
        return where + "the shown value is not the text at the value's position";
    const ValueMeasure measure = keys[slot].measure;
    // Being at the text's end excuses a missing terminator or line end.
    const bool atEnd = start + length == text.size();
    // A fixed-width value never holds CR or LF and may be shorter than its width only where a line
    // end or the text's end cuts it. With width 8, the value "abc" followed by "x" is refused,
    // while "abc" followed by "\r\n" passes. Other values hold no terminator and must be followed
    // by one.
    if (measure.width > 0) {
        const bool lineEndBehind = !atEnd && (text[start + length] == u'\r' || text[start + length] == u'\n');
        if (length > measure.width || value.contains(u'\r') || value.contains(u'\n') ||
            (length < measure.width && !atEnd && !lineEndBehind))
            return where + "a fixed-width value is measured wrongly: \"" + describe(value) + "\"";
    } else if (value.contains(measure.terminator) || (!atEnd && text[start + length] != measure.terminator)) {
        return where + "a value does not end at its terminator: \"" + describe(value) + "\"";
    }
    if (slot == 4) {
        // The position just after the access password, where the '/' must stand.
        const int slashAt = positions.ValueStart[3] + positions.ValueLength[3];
        if (!positions.located(3) || start != slashAt + 1 || text[slashAt] != u'/')
            return where + "the boss password does not follow the access password's \"/\"";
        return std::nullopt;
    }
    const QString& key = keys[slot].text;
    const int keyAt = start - static_cast<int>(key.size());
    const std::optional<int> from = KeySearchStart(buffer, keys, slot);
    if (keyAt < 1 || !from || keyAt < *from || foldAscii(text.mid(keyAt, key.size())) != foldAscii(key))
        return where + "the value does not stand behind its key";
    return std::nullopt;
}

// The writes ApplyReplacements may carry out on `which`'s buffer, as the header promises them.
std::vector<Candidate> candidatesFor(const QString& before, KeyBuffer which, const SettingKeys& keys,
                                     const ValuePositions& positions, const QList<SettingWrite>& writes)
{
    // Builds one candidate per writable slot, meaning slots 1 up to SettingSlotCount - 1 whose key
    // is saved in this buffer. Texts are converted as stored, and a text equal to the loaded value
    // is dropped, so a write that changes nothing needs no range. Slots 3 and 4 share one
    // candidate over access, '/' and boss.
    std::vector<Candidate> candidates;
    const auto addCandidate = [&](int slot, int start, int end, const QStringList& texts) {
        Candidate candidate{slot, start, end, {}, false};
        for (const QString& text : texts) {
            const QString written = stored(text);
            if (written != before.mid(start, end - start) && !candidate.texts.contains(written))
                candidate.texts << written;
        }
        if (!candidate.texts.isEmpty())
            candidates.push_back(candidate);
    };
    const auto writable = [&](int slot) {
        return slot >= 1 && slot < SettingSlotCount && keys[slot].buffer == which && keys[slot].saved;
    };
    std::optional<QString> access;
    std::optional<QString> boss;
    for (int slot = 1; slot < SettingSlotCount; ++slot) {
        if (!writable(slot))
            continue;
        QStringList texts;
        for (const SettingWrite& write : writes) {
            if (write.slot != slot)
                continue;
            // All writes to a slot become alternatives, and the match accepts any one of them. For
            // slots 3 and 4 only the last write is kept.
            texts << write.text;
            if (slot == 3)
                access = write.text;
            if (slot == 4)
                boss = write.text;
        }
        const auto index = static_cast<std::size_t>(slot);
        if (slot != 3 && slot != 4 && positions.located(slot) && !texts.isEmpty())
            addCandidate(slot, positions.ValueStart[index],
                         positions.ValueStart[index] + positions.ValueLength[index], texts);
    }
    // Both halves must be located, because the joined range runs from slot 3's start to slot 4's
    // end. For example, loaded "abc/xyz" with only the boss written as "q" must become "abc/q",
    // because an unwritten half keeps its loaded text.
    if ((access || boss) && positions.located(3) && positions.located(4)) {
        const int start = positions.ValueStart[3];
        const QString loadedAccess = before.mid(start, positions.ValueLength[3]);
        const QString loadedBoss = before.mid(positions.ValueStart[4], positions.ValueLength[4]);
        addCandidate(3, start, positions.ValueStart[4] + positions.ValueLength[4],
                     {access.value_or(loadedAccess) + u'/' + boss.value_or(loadedBoss)});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.start, a.end) < std::tie(b.start, b.end);
    });
    // Set after sorting by comparing each candidate with every other one. A candidate that
    // competes with none must show in the output.
    for (Candidate& candidate : candidates) {
        candidate.mustWrite = std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& other) {
            return &other != &candidate && compete(candidate, other);
        });
    }
    return candidates;
}

Finding checkReplacements(const TextBuffer& loadedBuffer, KeyBuffer which, const SettingKeys& keys,
                          const ValuePositions& positions, const QList<SettingWrite>& writes)
{
    // ApplyReplacements edits this copy; the caller's buffer stays as loaded for the later checks.
    TextBuffer buffer = loadedBuffer;
    const QString before = buffer.WholeText();
    ApplyReplacements(buffer, which, keys, positions, writes);
    const std::vector<Candidate> candidates = candidatesFor(before, which, keys, positions, writes);
    // On failure the ranges are listed, and '!' marks those that had to be written.
    if (!ReplacementMatcher(before, buffer.WholeText(), candidates).matches()) {
        std::string ranges;
        for (const Candidate& c : candidates)
            ranges += " slot " + std::to_string(c.slot) + " [" + std::to_string(c.start) + "," +
                      std::to_string(c.end) + ")" + (c.mustWrite ? "!" : "");
        return std::string(which == KeyBuffer::Player ? "player.ini" : "core.ini") +
               ": the saved text is not the loaded one with only the edited values replaced; ranges:" +
               ranges;
    }
    return std::nullopt;
}

Finding checkReplaceValue(const TextBuffer& loadedBuffer, const ValuePositions& positions, int slot,
                          const QString& newText)
{
    TextBuffer buffer = loadedBuffer;
    const QString before = buffer.WholeText();
    const bool written = ReplaceValue(buffer, positions, slot, newText);
    // ReplaceValue must write exactly when the slot is 1 or above and located, never for slot 4
    // alone, and for slot 3 only when slot 4 is located too.
    const bool writable = slot >= 1 && slot < SettingSlotCount && slot != 4 && positions.located(slot) &&
                          (slot != 3 || positions.located(4));
    if (written != writable)
        return "ReplaceValue of slot " + std::to_string(slot) + (written ? " wrote" : " did not write");
    if (!written)
        return buffer.WholeText() == before ? Finding()
                                            : Finding("ReplaceValue changed the text without writing");
    const auto index = static_cast<std::size_t>(slot);
    const int start = positions.ValueStart[index];
    // For slot 3 the replaced range is access, '/' and boss, so lengths 3 and 4 give 3 + 1 + 4 = 8
    // characters.
    const int length =
        slot == 3 ? positions.ValueLength[3] + 1 + positions.ValueLength[4] : positions.ValueLength[index];
    // Everything outside the range must stay as loaded, and the new text must appear in its stored
    // form.
    const QString expected = before.left(start) + stored(newText) + before.mid(start + length);
    if (buffer.WholeText() != expected)
        return "ReplaceValue of slot " + std::to_string(slot) + " changed more than its value";
    return std::nullopt;
}

// ---- text buffer ----

struct BufferModel {
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;

    // Clamps start into 0..size and length into what remains. With size 10, start 12 and length 5
    // give start 10 and length 0; start -3 and length 4 give start 0 and length 4.
    void select(int start, int length)
    {
        const int size = static_cast<int>(text.size());
        selectionStart = std::clamp(start, 0, size);
        selectionLength = std::clamp(length, 0, size - selectionStart);
    }

    void replace(const QString& newText)
    {
        // The model inserts the stored form, and the caret lands after it with nothing selected.
        const QString written = stored(newText);
        text.replace(selectionStart, selectionLength, written);
        selectionStart += static_cast<int>(written.size());
        selectionLength = 0;
    }

    int find(const QString& wanted, int start) const
    {
        // An empty search or a start past the end finds nothing. A negative start searches from 0,
        // and only ASCII letters are compared without case.
        if (wanted.isEmpty() || start > text.size())
            return -1;
        return static_cast<int>(foldAscii(text).indexOf(foldAscii(wanted), std::max(start, 0)));
    }
};

Finding compareWithModel(const TextBuffer& buffer, const BufferModel& model, const char* after)
{
    // The text is compared first and the selected text second; `after` names the step in the
    // message.
    if (buffer.WholeText() != model.text)
        return std::string("after ") + after + " the text differs from the model";
    if (buffer.SelectedText() != model.text.mid(model.selectionStart, model.selectionLength))
        return std::string("after ") + after + " the selection differs from the model";
    return std::nullopt;
}

// ---- FTP URL ----

// Where the parser finds the account's parts: the user from the authority's start to its first ':',
// the password from there to the authority's last '@'.
struct AccountSpans {
    // All four stay -1 when the authority has no '@'.
    qsizetype userStart = -1;
    qsizetype userEnd = -1;
    qsizetype passwordStart = -1;
    qsizetype passwordEnd = -1;
};

AccountSpans accountSpans(const QString& text)
{
    AccountSpans spans;
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = text.indexOf(u'/', authorityStart);
    if (authorityEnd < 0)
        authorityEnd = text.size();
    if (authorityEnd <= authorityStart)
        return spans;
    const qsizetype at = text.lastIndexOf(u'@', authorityEnd - 1);
    if (at < authorityStart)
        return spans;
    const qsizetype colon = text.indexOf(u':', authorityStart);
    spans.userStart = authorityStart;
    spans.userEnd = colon >= 0 && colon < at ? colon : at;
    if (colon >= 0 && colon < at) {
        spans.passwordStart = colon + 1;
        spans.passwordEnd = at;
    }
    return spans;
}

// With `user` set, the user name may differ and the password must match; without it, the reverse.
bool sameSiteBesides(const FtpSite& a, const FtpSite& b, bool user)
{
    return a.secure == b.secure && a.host == b.host && a.port == b.port && a.hasAccount == b.hasAccount &&
           a.folder == b.folder && (user ? a.password == b.password : a.user == b.user);
}

// Parsing the address again with one account part replaced must give the same message, or the same
// site but for that part: the part never reaches a message or a description.
Finding checkAccountPartHidden(const QString& text, const Result<FtpSite>& parsed, qsizetype start,
                               qsizetype end, bool user)
{
    if (start < 0 || end <= start)
        return std::nullopt;
    // The new part is "X", or "Y" when the part already reads "X", so the text always changes.
    const QString stand =
        text.mid(start, end - start) == QStringLiteral("X") ? QStringLiteral("Y") : QStringLiteral("X");
    const QString other = text.left(start) + stand + text.mid(end);
    const Result<FtpSite> reparsed = ParseFtpUrl(other);
    const char* part = user ? "user name" : "password";
    if (parsed.ok() != reparsed.ok())
        return std::string("the ") + part + " decides whether the address can be read";
    if (!parsed.ok()) {
        if (parsed.error().message != reparsed.error().message)
            return std::string("the error message depends on the ") + part + ": " +
                   describe(parsed.error().message);
        return std::nullopt;
    }
    if (!sameSiteBesides(parsed.value(), reparsed.value(), user))
        return std::string("the ") + part + " changes other parts of the site";
    // Only the password must leave the description unchanged; a different user name may change it.
    if (DescribeFtpSite(parsed.value()) != DescribeFtpSite(reparsed.value()) && !user)
        return "the site's description depends on the password: " + describe(DescribeFtpSite(parsed.value()));
    return std::nullopt;
}

bool isHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'-' || c == u'_';
}

bool isIpv6Character(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' ||
           c == u'.';
}

Finding checkSite(const FtpSite& site)
{
    if (site.host.isEmpty())
        return "a site without a host was accepted";
    // A host in brackets with something between them is checked as an IPv6 literal of hex digits,
    // ':' and '.'. Any other host is checked as a name of ASCII letters, digits, '.', '-' and '_'.
    const bool bracketed = site.host.startsWith(u'[') && site.host.endsWith(u']') && site.host.size() > 2;
    const QString inner = bracketed ? site.host.mid(1, site.host.size() - 2) : site.host;
    if (!std::all_of(inner.begin(), inner.end(), bracketed ? isIpv6Character : isHostCharacter))
        return "the host \"" + describe(site.host) + "\" holds a character a host name cannot";
    // The stated port may be 0, but effectivePort must always come out in 1..65535.
    if (site.port < 0 || site.port > 65535 || site.effectivePort() < 1 || site.effectivePort() > 65535)
        return "port " + std::to_string(site.port) + " was accepted";
    // hasAccount must be true exactly when there is a user name, and a password without an account
    // is refused.
    if (site.hasAccount == site.user.isEmpty() || (!site.hasAccount && !site.password.isEmpty()))
        return "the account flag disagrees with the user name and password";
    if (site.folder.size() > 1 && site.folder.endsWith(u'/'))
        return "the folder keeps a trailing \"/\": " + describe(site.folder);
    const Result<FtpSite> described = ParseFtpUrl(DescribeFtpSite(site));
    if (!described)
        return "the site's description cannot be read back: " + describe(DescribeFtpSite(site));
    // The host, port, secure flag and account flag must read back unchanged. The user name is
    // compared only when it survives a UTF-8 round trip, because the description is text.
    const bool userIsUtf8 = QString::fromUtf8(site.user).toUtf8() == site.user;
    if (described.value().host != site.host || described.value().port != site.port ||
        described.value().secure != site.secure || described.value().hasAccount != site.hasAccount ||
        (userIsUtf8 && described.value().user != site.user))
        return "the site's description reads back as another site: " + describe(DescribeFtpSite(site));
    return std::nullopt;
}

Finding checkFtpUrlText(const QString& text)
{
    const Result<FtpSite> parsed = ParseFtpUrl(text);
    if (!parsed) {
        // Every refusal must use the shared opening; an accepted address's site must pass
        // checkSite.
        if (!parsed.error().message.startsWith(QStringLiteral("The FTP address cannot be read")))
            return "FTP address error in other words: " + describe(parsed.error().message);
    } else if (Finding finding = checkSite(parsed.value())) {
        return finding;
    }
    const QString trimmed = text.trimmed();
    // Account parts are located and replaced in the trimmed text, and each replacement must leave
    // the outcome unchanged.
    const AccountSpans spans = accountSpans(trimmed);
    if (Finding finding =
            checkAccountPartHidden(trimmed, parsed, spans.passwordStart, spans.passwordEnd, false))
        return finding;
    // A user name that decodes to nothing is an error of its own, which a stand-in would mend.
    const QString user = trimmed.mid(spans.userStart, spans.userEnd - spans.userStart);
    if (QByteArray::fromPercentEncoding(user.toUtf8()).isEmpty())
        return std::nullopt;
    return checkAccountPartHidden(trimmed, parsed, spans.userStart, spans.userEnd, true);
}

} // namespace

Finding CheckServerDirectory(Bytes input)
{
    const QByteArray text = bytesOf(input);
    const Result<DirectoryFile> read = ReadServerDirectory(text);
    bool isNumber = false;
    // The whole text is also tried as a version, so arbitrary strings reach
    // DirectoryVersionMatches. Any match must come from a number.
    const bool matches = DirectoryVersionMatches(QString::fromLatin1(text), &isNumber);
    if (matches && !isNumber)
        return "a version that is not a number matched";
    if (!read)
        return checkDirectoryMessage(read.error().message, text);
    const DirectoryFile& file = read.value();
    // When the version that was read does not match, it must still be a number, and no servers may
    // have been read.
    if (!DirectoryVersionMatches(file.version, &isNumber) || !isNumber) {
        if (!isNumber)
            return "a version that is not a number was accepted: " + describe(file.version);
        if (!file.servers.isEmpty())
            return "servers were read from a directory of another format";
        return std::nullopt;
    }
    // An accepted directory of the matching version holds at most ServerDirectorySlots - 1
    // servers, all locked, and each list item ends with its server's number.
    if (file.servers.size() > ServerDirectorySlots - 1)
        return std::to_string(file.servers.size()) + " servers were read into 99 slots";
    for (const ServerEntry& entry : file.servers) {
        if (entry.unlocked)
            return "a server was read unlocked";
        if (!ServerListItem(entry.number).endsWith(QString::number(entry.number)))
            return "the list item does not end with the server's number";
    }
    return std::nullopt;
}

Finding CheckSeriesListing(Bytes input)
{
    // Only the first 1024 characters are parsed.
    const QString listing = latin1(input).left(1024);
    const QList<SeriesEntry> entries = ParseSeriesListing(listing);
    // Each entry must account for one '/' of the listing, so there are never more entries than
    // slashes.
    if (entries.size() > listing.count(u'/'))
        return std::to_string(entries.size()) + " series from a listing with " +
               std::to_string(listing.count(u'/')) + " \"/\"";
    const QString lowered = listing.toLower();
    for (const SeriesEntry& entry : entries) {
        if (entry.code.isEmpty())
            return "a series with an empty code";
        // Codes are lower case and occur in the lower-cased listing. The shown name is
        // SeriesDisplayName of the code and never empty.
        if (entry.code != entry.code.toLower() || !lowered.contains(entry.code))
            return "the series code \"" + describe(entry.code) + "\" is not lower-case text of the listing";
        if (entry.displayText != SeriesDisplayName(entry.code) || entry.displayText.isEmpty())
            return "the series \"" + describe(entry.code) + "\" shows another name";
    }
    return std::nullopt;
}

Finding CheckSettingValues(Bytes input)
{
    static const SettingKeys keys;
    InputReader reader(input);
    TextBuffer player;
    TextBuffer core;
    // Two zero-separated segments become player.ini and core.ini; the rest of the input becomes up
    // to 64 writes.
    loadBuffer(player, latin1(reader.segment()));
    loadBuffer(core, latin1(reader.segment()));
    const QString playerText = player.WholeText();
    const QString coreText = core.WholeText();

    // Locating must only read the buffers, which is why both texts are compared afterwards.
    const LoadedValues loaded = LocateAllValues(player, core, keys);
    if (player.WholeText() != playerText || core.WholeText() != coreText)
        return "locating the values changed a text";
    for (int slot = 0; slot < SettingSlotCount; ++slot) {
        // Slot 0 and slots above 36 must never be located.
        if ((slot == 0 || slot > 36) && loaded.positions.located(slot))
            return "unused slot " + std::to_string(slot) + " was located";
        if (Finding finding =
                checkLocatedValue(keys[slot].buffer == KeyBuffer::Core ? core : player, keys, loaded, slot))
            return finding;
    }

    QList<SettingWrite> writes;
    while (!reader.atEnd() && writes.size() < 64) {
        // Slots run from -3 to 42 (byte 0 gives -3, byte 45 gives 42), so out-of-range and unused
        // slots are written too. Lengths run from 0 to 39.
        const int slot = reader.byte() % 46 - 3;
        const std::size_t length = reader.byte() % 40;
        writes.append(SettingWrite{slot, reader.text(length)});
    }
    if (Finding finding = checkReplacements(player, KeyBuffer::Player, keys, loaded.positions, writes))
        return finding;
    if (Finding finding = checkReplacements(core, KeyBuffer::Core, keys, loaded.positions, writes))
        return finding;
    // ReplaceValue is tried once, with the first write, on the buffer its slot's key belongs to.
    // Slots out of range use the player buffer.
    if (!writes.isEmpty()) {
        const SettingWrite& first = writes.front();
        const bool inCore =
            first.slot >= 0 && first.slot < SettingSlotCount && keys[first.slot].buffer == KeyBuffer::Core;
        return checkReplaceValue(inCore ? core : player, loaded.positions, first.slot, first.text);
    }
    return std::nullopt;
}

Finding CheckTextBuffer(Bytes input)
{
    InputReader reader(input);
    const Bytes initial = reader.segment();
    const QByteArray initialBytes = bytesOf(initial);
    // Any file bytes must survive conversion to text and back unchanged.
    if (FileBytesFromText(TextFromFileBytes(initialBytes)) != initialBytes)
        return "file bytes do not come back from their text";

    TextBuffer buffer;
    BufferModel model;
    loadBuffer(buffer, latin1(initial));
    model.text = latin1(initial);
    // After loading, the model puts the caret at the end with nothing selected, as
    // ReplaceSelection into an empty buffer leaves it.
    model.selectionStart = static_cast<int>(model.text.size());
    if (Finding finding = compareWithModel(buffer, model, "loading"))
        return finding;

    // Up to 256 steps, each chosen by one byte: a find, a selection, a replacement, or a find
    // followed by selecting and replacing. Buffer and model are compared after each step.
    for (int step = 0; step < 256 && !reader.atEnd(); ++step) {
        const int size = static_cast<int>(model.text.size());
        switch (reader.byte() % 4) {
        case 0: {
            const QString wanted = reader.text(reader.byte() % 12);
            const int start = reader.number(size);
            const int found = buffer.Find(wanted, start);
            if (found != model.find(wanted, start))
                return "Find(\"" + describe(wanted) + "\", " + std::to_string(start) + ") gave " +
                       std::to_string(found) + ", the model " + std::to_string(model.find(wanted, start));
            break;
        }
        case 1: {
            const int start = reader.number(size);
            const int length = reader.number(size);
            buffer.Select(start, length);
            model.select(start, length);
            if (Finding finding = compareWithModel(buffer, model, "Select"))
                return finding;
            break;
        }
        case 2: {
            const QString text = reader.text(reader.byte() % 24);
            buffer.ReplaceSelection(text);
            model.replace(text);
            if (Finding finding = compareWithModel(buffer, model, "ReplaceSelection"))
                return finding;
            const QByteArray bytes = FileBytesFromText(text);
            // The stored form has at most one byte per character and at least half as many bytes
            // as characters, so 10 characters give 5 to 10 bytes.
            if (bytes.size() > text.size() || bytes.size() < text.size() / 2)
                return "a text of " + std::to_string(text.size()) + " characters gave " +
                       std::to_string(bytes.size()) + " bytes";
            break;
        }
        default: {
            // The load and save's pattern: find a key, select the text behind it, replace it.
            const QString key = reader.text(reader.byte() % 8);
            const int found = buffer.Find(key, reader.number(size));
            // A failed find ends the step; its bytes have already been consumed.
            if (found < 0)
                break;
            const int length = reader.number(size);
            // The selection starts just behind the key and is clamped if it runs past the end.
            buffer.Select(found + static_cast<int>(key.size()), length);
            model.select(found + static_cast<int>(key.size()), length);
            const QString text = reader.text(reader.byte() % 16);
            buffer.ReplaceSelection(text);
            model.replace(text);
            if (Finding finding = compareWithModel(buffer, model, "a find and replace"))
                return finding;
            break;
        }
        }
    }
    return std::nullopt;
}

Finding CheckFtpUrl(Bytes input)
{
    const QByteArray bytes = bytesOf(input);
    // Addresses come from the directory as Latin-1 and from program settings as UTF-8.
    if (Finding finding = checkFtpUrlText(QString::fromLatin1(bytes)))
        return finding;
    // The same bytes are also read as UTF-8, and both readings must pass.
    return checkFtpUrlText(QString::fromUtf8(bytes));
}

Finding CheckFtpListing(Bytes input)
{
    const QByteArray reply = bytesOf(input);
    const std::vector<FtpListingEntry> entries = ParseMlsdListing(reply);
    // Each entry comes from a line of its own, so there can be no more entries than LF characters
    // plus one.
    if (static_cast<qsizetype>(entries.size()) > reply.count('\n') + 1)
        return "more entries than lines";
    QByteArray expected;
    for (const FtpListingEntry& entry : entries) {
        // Accepted names are never empty, never dot entries as IsDotEntry sees them, and never
        // hold an LF.
        if (entry.name.isEmpty() || IsDotEntry(entry.name) || entry.name.contains('\n'))
            return "the listing holds the entry \"" + entry.name.toStdString() + "\"";
        // FormatFtpListing must give one CR LF line per entry, with '/' after folders: a folder
        // "a" and a file "b" give "a/\r\nb\r\n".
        expected += entry.name + (entry.folder ? "/" : "") + "\r\n";
    }
    if (FormatFtpListing(entries) != expected)
        return "the \"dir\" text is not one line per entry";
    return std::nullopt;
}

} // namespace tollvex::fuzz
