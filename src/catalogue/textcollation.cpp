#include "catalogue/textcollation.h"

#include <QChar>
#include <QList>
#include <array>
#include <vector>

namespace ludora {

namespace {

// One code point's keys: the base letters it sorts as (folded, accents taken off,
// ligatures and ß spelt out), and its case-folded self for the tie-break.
struct Keys {
    std::array<char32_t, 3> primary{};
    quint8 primaryLength = 0;
    char32_t secondary = 0;
};

// Code points below this are looked up in a table made once; the rest fold on the fly.
constexpr char32_t kTableSize = 0x3000;

void appendPrimary(Keys& k, char32_t c)
{
    if (k.primaryLength < k.primary.size())
        k.primary[k.primaryLength++] = c;
}

void addBaseLetters(Keys& k, char32_t c, int depth)
{
    switch (c) { // letters without a decomposition that people read as others
    case U'ß':
    case U'ẞ':
        appendPrimary(k, U's');
        appendPrimary(k, U's');
        return;
    case U'æ':
    case U'Æ':
        appendPrimary(k, U'a');
        appendPrimary(k, U'e');
        return;
    case U'œ':
    case U'Œ':
        appendPrimary(k, U'o');
        appendPrimary(k, U'e');
        return;
    case U'þ':
    case U'Þ':
        appendPrimary(k, U't');
        appendPrimary(k, U'h');
        return;
    case U'ø':
    case U'Ø': appendPrimary(k, U'o'); return;
    case U'đ':
    case U'Đ': appendPrimary(k, U'd'); return;
    case U'ł':
    case U'Ł': appendPrimary(k, U'l'); return;
    case U'ı': appendPrimary(k, U'i'); return;
    default: break;
    }
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
        return; // an accent on its own sorts with nothing
    if (depth < 4 && QChar::decompositionTag(c) != QChar::NoDecomposition
        && QChar::decompositionTag(c) != QChar::Font) {
        const QString d = QChar::decomposition(c);
        if (!d.isEmpty()) {
            for (const char32_t part : d.toUcs4())
                addBaseLetters(k, part, depth + 1);
            return;
        }
    }
    appendPrimary(k, QChar::toCaseFolded(c));
}

Keys makeKeys(char32_t c)
{
    Keys k;
    addBaseLetters(k, c, 0);
    k.secondary = QChar::toCaseFolded(c);
    return k;
}

const std::vector<Keys>& keyTable()
{
    static const std::vector<Keys> table = [] {
        std::vector<Keys> t(kTableSize);
        for (char32_t c = 0; c < kTableSize; ++c)
            t[c] = makeKeys(c);
        return t;
    }();
    return table;
}

// Reads one code point; an invalid byte stands for itself in a private range.
char32_t nextCodePoint(const unsigned char* s, int n, int& i)
{
    const unsigned char b = s[i];
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++i;
        return 0xDC00 + b;
    }
    if (i + extra >= n) {
        ++i;
        return 0xDC00 + b;
    }
    for (int j = 1; j <= extra; ++j) {
        if ((s[i + j] & 0xC0) != 0x80) {
            ++i;
            return 0xDC00 + b;
        }
        c = (c << 6) | (s[i + j] & 0x3F);
    }
    i += extra + 1;
    return c;
}

Keys keysOf(char32_t c)
{
    return c < kTableSize ? keyTable()[c] : makeKeys(c);
}

// Walks a text's primary keys one at a time.
struct PrimaryCursor {
    const unsigned char* s;
    int n;
    int i = 0;
    Keys keys;
    int k = 0;

    bool next(char32_t* out)
    {
        while (k >= keys.primaryLength) {
            if (i >= n)
                return false;
            keys = keysOf(nextCodePoint(s, n, i));
            k = 0;
        }
        *out = keys.primary[static_cast<std::size_t>(k++)];
        return true;
    }
};

int comparePrimary(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    PrimaryCursor x{a, na, 0, Keys{}, 0};
    PrimaryCursor y{b, nb, 0, Keys{}, 0};
    for (;;) {
        char32_t ca = 0;
        char32_t cb = 0;
        const bool ha = x.next(&ca);
        const bool hb = y.next(&cb);
        if (!ha || !hb)
            return ha ? 1 : (hb ? -1 : 0);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

int compareSecondary(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    int i = 0;
    int j = 0;
    while (i < na && j < nb) {
        const char32_t ca = keysOf(nextCodePoint(a, na, i)).secondary;
        const char32_t cb = keysOf(nextCodePoint(b, nb, j)).secondary;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return i < na ? 1 : (j < nb ? -1 : 0);
}

inline unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

QString collated(const QString& column)
{
    return column + QStringLiteral(" COLLATE ") + QLatin1String(kTextCollation);
}

int compareCatalogueText(const char* aText, int na, const char* bText, int nb)
{
    const auto* a = reinterpret_cast<const unsigned char*>(aText);
    const auto* b = reinterpret_cast<const unsigned char*>(bText);
    // Most names are plain ASCII: there both keys are the lower-case letter, so one
    // pass decides. The first other byte hands the rest to the full comparison; the
    // equal prefix cannot change its answer.
    int i = 0;
    const int common = na < nb ? na : nb;
    for (; i < common; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca != cb) {
            const unsigned char la = asciiLower(ca);
            const unsigned char lb = asciiLower(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
        }
    }
    if (i == common && !(i < na && (a[i] & 0x80)) && !(i < nb && (b[i] & 0x80)))
        return na == nb ? 0 : (na < nb ? -1 : 1);
    const int primary = comparePrimary(a + i, na - i, b + i, nb - i);
    if (primary != 0)
        return primary;
    return compareSecondary(a + i, na - i, b + i, nb - i);
}

int compareCatalogueText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return compareCatalogueText(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

} // namespace ludora
