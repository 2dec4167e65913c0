// INI parsing over the raw bytes of the file, and in-place updates written through a temporary file.
#include "PrivateProfile.h"

#include "NumberText.h"
#include "ReplaceFile.h"
#include "TextCodec.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex g_writeMutex;  // guards the read-modify-write of every profile file of this process

struct Line {
    std::string text;  // without its line ending
    std::string eol;   // "\r\n", "\n" or "" for a last line without one
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
        if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
        if (x != y)
            return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& fileName, std::string& out)
{
    out.clear();
    FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f)
        return false;
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return true;
}

std::vector<Line> SplitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back({bytes.substr(pos), ""});
            break;
        }
        const bool cr = nl > pos && bytes[nl - 1] == '\r';
        lines.push_back({bytes.substr(pos, nl - pos - (cr ? 1 : 0)), cr ? "\r\n" : "\n"});
        pos = nl + 1;
    }
    return lines;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string> SectionOf(const std::string& text)
{
    std::string t = Trim(text);
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0)
        t = Trim(t.substr(3));  // a byte-order mark some editors put before the first section
    if (t.empty() || t[0] != '[')
        return std::nullopt;
    const std::size_t close = t.find(']');
    return Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line; nullopt for comments, blank lines and lines without "=".
std::optional<std::string> KeyOf(const std::string& text, std::string* value = nullptr)
{
    const std::string t = Trim(text);
    if (t.empty() || t[0] == ';')
        return std::nullopt;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    if (value)
        *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

struct SectionRange {
    std::size_t header;  // index of the "[section]" line
    std::size_t end;     // one past its last line
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, const std::string& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i].text);
        if (!name || !SameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end].text))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionRange range, const std::string& key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto name = KeyOf(lines[i].text);
        if (name && SameName(*name, key))
            return i;
    }
    return std::nullopt;
}

std::string FileEol(const std::vector<Line>& lines)
{
    for (const Line& l : lines)
        if (!l.eol.empty())
            return l.eol;
    return "\r\n";
}

std::string Join(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& l : lines)
        out += l.text + l.eol;
    return out;
}

bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// A section or key name the reader finds again: not empty and without blanks at either end
// (the reader trims them, so the name would never match).
bool IsExactName(const char* name)
{
    const std::string text = name;
    return !text.empty() && Trim(text) == text;
}

// A key the reader takes as a key: a leading "[" reads as a section header, a leading ";" as a comment.
bool IsWritableKey(const char* key)
{
    return IsExactName(key) && key[0] != '[' && key[0] != ';' && !std::strchr(key, '=');
}

void EnsureEndsWithEol(std::vector<Line>& lines, std::size_t index, const std::string& eol)
{
    if (lines[index].eol.empty())
        lines[index].eol = eol;
}

}  // namespace

// The batch of this thread: its file's bytes as they will be written, and the writes that made them.
struct PrivateProfileBatch::State {
    std::string fileName;
    bool loaded = false;
    bool exists = false;  // the file was there when the batch first touched it
    std::string base;     // the file as it was when the batch first touched it
    std::string working;  // base with the batch's writes applied
    bool changed = false;
    struct Write {
        std::string section;
        std::optional<std::string> key, value;
    };
    std::vector<Write> writes;

    void Load()
    {
        if (loaded)
            return;
        exists = ReadWholeFile(fileName, base);
        working = base;
        loaded = true;
    }
};

namespace {

thread_local PrivateProfileBatch::State* t_batch = nullptr;

PrivateProfileBatch::State* BatchOf(const std::string& fileName)
{
    return t_batch && t_batch->fileName == fileName ? t_batch : nullptr;
}

}  // namespace

std::optional<std::string> ReadPrivateProfileValue(const std::string& section, const std::string& key,
                                                   const std::string& fileName)
{
    std::string bytes;
    if (PrivateProfileBatch::State* batch = BatchOf(fileName)) {
        batch->Load();  // the batch's pending writes are read back as if written
        if (!batch->exists && !batch->changed)
            return std::nullopt;
        bytes = batch->working;
    } else if (!ReadWholeFile(fileName, bytes)) {
        return std::nullopt;
    }
    const std::vector<Line> lines = SplitLines(bytes);
    const auto range = FindSection(lines, section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(lines, *range, key);
    if (!index)
        return std::nullopt;
    std::string value;
    KeyOf(lines[*index].text, &value);
    return value;
}

int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key || !fileName)
        return defaultValue;
    const auto value = ReadPrivateProfileValue(section, key, fileName);
    if (!value || value->empty())
        return defaultValue;
    return NumberText::ParseInt(*value);
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText,
                                       char* buffer, std::uint32_t size, const char* fileName)
{
    if (!buffer || size == 0)
        return 0;
    std::optional<std::string> value;
    if (section && key && fileName)
        value = ReadPrivateProfileValue(section, key, fileName);
    std::string text = value ? *value : Trim(defaultText ? defaultText : "");
    text.resize(TextCodec::GbkPrefixLength(text, size - 1));
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<std::uint32_t>(text.size());
}

namespace {

bool IsValidWrite(const char* section, const char* key, const char* value, const char* fileName)
{
    return section && fileName && !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value)
           && !std::strchr(section, ']') && IsExactName(section) && (!key || IsWritableKey(key));
}

// One write applied to the bytes of a profile file; false when the bytes stay as they are (the
// file then is not rewritten).
bool ApplyWrite(std::string& bytes, const char* section, const char* key, const char* value)
{
    std::vector<Line> lines = SplitLines(bytes);
    const std::string eol = FileEol(lines);
    const auto range = FindSection(lines, section);

    if (!key || !value) {
        if (!range)
            return false;  // nothing to remove
        if (!key) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                        lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        } else if (const auto index = FindKey(lines, *range, key)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
        } else {
            return false;
        }
    } else if (!range) {
        if (!lines.empty())
            EnsureEndsWithEol(lines, lines.size() - 1, eol);
        lines.push_back({"[" + Trim(section) + "]", eol});
        lines.push_back({Trim(key) + "=" + value, eol});
    } else if (const auto index = FindKey(lines, *range, key)) {
        // keep the key as the file spells it; only the value changes
        std::string& text = lines[*index].text;
        const std::size_t eq = text.find('=');
        text = text.substr(0, text.find_first_not_of(" \t")) + Trim(text.substr(0, eq)) + "=" + value;
    } else {
        // a new key goes after the section's last non-blank line, before any blank separator lines
        std::size_t after = range->header;
        for (std::size_t i = range->header + 1; i < range->end; ++i)
            if (!Trim(lines[i].text).empty())
                after = i;
        EnsureEndsWithEol(lines, after, eol);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{Trim(key) + "=" + value, eol});
    }
    bytes = Join(lines);
    return true;
}

}  // namespace

PrivateProfileBatch::PrivateProfileBatch(const std::string& fileName)
{
    if (t_batch)
        return;  // inside another batch: that one writes
    m_state = std::make_unique<State>();
    m_state->fileName = fileName;
    t_batch = m_state.get();
}

PrivateProfileBatch::~PrivateProfileBatch() { Commit(); }

bool PrivateProfileBatch::Commit()
{
    if (!m_state || m_committed)
        return true;
    m_committed = true;
    t_batch = nullptr;
    State& state = *m_state;
    if (!state.changed)
        return true;
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::string current;
    ReadWholeFile(state.fileName, current);
    if (current != state.base) {
        // another thread wrote the file meanwhile: the batch's writes go over what it holds now,
        // in their order, as they would have key by key
        for (const State::Write& w : state.writes)
            ApplyWrite(current, w.section.c_str(), w.key ? w.key->c_str() : nullptr, w.value ? w.value->c_str() : nullptr);
        state.working = current;
    }
    return ReplaceFile(state.fileName, state.working);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!IsValidWrite(section, key, value, fileName))
        return false;
    if (PrivateProfileBatch::State* batch = BatchOf(fileName)) {
        batch->Load();
        if (ApplyWrite(batch->working, section, key, value))
            batch->changed = true;
        batch->writes.push_back({section, key ? std::optional<std::string>(key) : std::nullopt,
                                 key && value ? std::optional<std::string>(value) : std::nullopt});
        return true;
    }
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::string bytes;
    ReadWholeFile(fileName, bytes);
    if (!ApplyWrite(bytes, section, key, value))
        return true;
    return ReplaceFile(fileName, bytes);
}
