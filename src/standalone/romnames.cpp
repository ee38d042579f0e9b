#include "standalone/romnames.h"

#include <QByteArrayView>
#include <QList>
#include <QChar>
#include <algorithm>
#include <array>
#include <vector>

namespace ludora {

namespace {

// VBScript as a stream of the tokens these questions need: names (with
// whether a dot stands before them), string literals, "=", "," and the ends of
// statements (line ends and ":"). Comments (' and Rem) are dropped. Tokens
// point into the script: a check reads thousands of scripts.
struct Token {
    enum class Kind : quint8 { Name, String, Equals, Comma, EndOfStatement, Other };
    Kind kind = Kind::Other;
    bool afterDot = false;
    QByteArrayView text; // the name, or the string's body (quotes doubled as written)

    // The name is this lower-case word, in any case.
    template <size_t N> bool is(const char (&lowerName)[N]) const
    {
        if (kind != Kind::Name || text.size() != qsizetype(N - 1))
            return false;
        for (size_t i = 0; i + 1 < N; ++i)
            if ((text[qsizetype(i)] | 0x20) != lowerName[i])
                return false;
        return true;
    }
};

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// The tokens of script[from, to) appended to tokens.
void tokenizeInto(const QByteArray& script, qsizetype begin, qsizetype end, std::vector<Token>& tokens)
{
    const qsizetype n = end;
    const char* p = script.constData();
    bool lastWasDot = false;
    const auto add = [&](Token::Kind kind, qsizetype from, qsizetype to) {
        tokens.push_back({kind, kind == Token::Kind::Name && lastWasDot, QByteArrayView(p + from, to - from)});
        lastWasDot = false;
    };
    const auto skipToLineEnd = [&](qsizetype i) {
        while (i < n && p[i] != '\n' && p[i] != '\r')
            ++i;
        return i;
    };
    for (qsizetype i = begin; i < n;) {
        const char c = p[i];
        if (c == '\'') {
            i = skipToLineEnd(i);
            continue;
        }
        if (c == '\n' || c == '\r' || c == ':') {
            add(Token::Kind::EndOfStatement, i, i + 1);
            ++i;
            continue;
        }
        if (c == '_') {
            // A line continuation: the statement goes on past the line end.
            qsizetype j = i + 1;
            while (j < n && (p[j] == ' ' || p[j] == '\t'))
                ++j;
            if (j >= n || p[j] == '\r' || p[j] == '\n') {
                i = j;
                if (i < n && p[i] == '\r')
                    ++i;
                if (i < n && p[i] == '\n')
                    ++i;
                continue;
            }
        }
        if (c == '"') {
            qsizetype j = i + 1;
            while (j < n && p[j] != '\n' && p[j] != '\r') {
                if (p[j] == '"') {
                    if (j + 1 < n && p[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            add(Token::Kind::String, i + 1, j);
            i = (j < n && p[j] == '"') ? j + 1 : j;
            continue;
        }
        if (c >= '0' && c <= '9') {
            // A number ("12", "&H10" after its "&", "3.26") is one token.
            qsizetype j = i;
            while (j < n && (isNameChar(p[j]) || p[j] == '.'))
                ++j;
            add(Token::Kind::Other, i, j);
            i = j;
            continue;
        }
        if (isNameStart(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(p[j]))
                ++j;
            if (j - i == 3 && (p[i] | 0x20) == 'r' && (p[i + 1] | 0x20) == 'e' && (p[i + 2] | 0x20) == 'm') {
                i = skipToLineEnd(j);
                continue;
            }
            add(Token::Kind::Name, i, j);
            i = j;
            continue;
        }
        if (c == '.') {
            lastWasDot = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        add(c == '=' ? Token::Kind::Equals : c == ',' ? Token::Kind::Comma : Token::Kind::Other, i, i + 1);
        ++i;
    }
}

// Where the words (lower case) stand in the script, in any case, in one pass.
std::vector<std::pair<qsizetype, int>> wordsAt(const QByteArray& script, const QList<QByteArray>& words)
{
    std::array<bool, 256> first{};
    for (const QByteArray& w : words)
        if (!w.isEmpty()) {
            first[uchar(w[0])] = true;
            first[uchar(QChar::toUpper(uchar(w[0])))] = true;
        }
    std::vector<std::pair<qsizetype, int>> found;
    const qsizetype n = script.size();
    const auto* p = reinterpret_cast<const uchar*>(script.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (!first[p[i]])
            continue;
        for (int index = 0; index < words.size(); ++index) {
            const QByteArray& w = words[index];
            const qsizetype len = w.size();
            if (len == 0 || i + len > n || (p[i] | 0x20) != uchar(w[0]))
                continue;
            qsizetype k = 1;
            while (k < len && (p[i + k] | 0x20) == uchar(w[k]))
                ++k;
            if (k == len) {
                found.push_back({i, index});
                break;
            }
        }
    }
    return found;
}

// The statements of the script that hold one of the words (lower case, in any
// case in the script), in the script's order, as tokens: a line holding a word
// and the lines a continuation ("_") joins to it. Comments and strings never
// reach past a line end, so a line read alone reads as it does in the whole.
std::vector<Token> statementsAt(const QByteArray& script, const std::vector<qsizetype>& positions)
{
    const qsizetype n = script.size();
    const char* p = script.constData();
    const auto isEnd = [&](qsizetype i) { return p[i] == '\n' || p[i] == '\r'; };
    // A line's last visible character is the continuation mark.
    const auto continues = [&](qsizetype end) {
        qsizetype j = end - 1;
        while (j >= 0 && (p[j] == ' ' || p[j] == '\t'))
            --j;
        return j >= 0 && p[j] == '_';
    };
    std::vector<qsizetype> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (const qsizetype at : sorted) {
        // A word inside the statement already taken adds nothing: each byte is
        // walked once, however often the words stand on one long line.
        if (!ranges.empty() && at < ranges.back().second)
            continue;
        {
            qsizetype start = at;
            while (start > 0 && !isEnd(start - 1))
                --start;
            qsizetype end = at;
            while (end < n && !isEnd(end))
                ++end;
            // Joined lines: back over the lines that continue into this one, on
            // over the ones this one continues into.
            while (start > 0) {
                qsizetype prevEnd = start - 1;
                if (prevEnd > 0 && p[prevEnd] == '\n' && p[prevEnd - 1] == '\r')
                    --prevEnd;
                if (!continues(prevEnd))
                    break;
                start = prevEnd;
                while (start > 0 && !isEnd(start - 1))
                    --start;
            }
            while (end < n && continues(end)) {
                end += (end + 1 < n && p[end] == '\r' && p[end + 1] == '\n') ? 2 : 1;
                while (end < n && !isEnd(end))
                    ++end;
            }
            ranges.push_back({start, end});
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<Token> tokens;
    qsizetype done = -1;
    for (const auto& [start, end] : ranges) {
        if (end <= done)
            continue;
        tokenizeInto(script, std::max(start, done), end, tokens);
        tokens.push_back({Token::Kind::EndOfStatement, false, QByteArrayView()});
        done = end;
    }
    return tokens;
}

std::vector<Token> statementsWith(const QByteArray& script, const QList<QByteArray>& words)
{
    std::vector<qsizetype> positions;
    for (const auto& [at, index] : wordsAt(script, words))
        positions.push_back(at);
    return statementsAt(script, positions);
}

// Words after which a new statement begins on the same line.
bool startsStatement(const Token& t)
{
    return !t.afterDot && (t.is("then") || t.is("else"));
}

// Words that may stand before the name a statement assigns.
bool declares(const Token& t)
{
    return !t.afterDot && (t.is("const") || t.is("dim") || t.is("public") || t.is("private"));
}

// "target = value" where value is one string or one name, standing alone.
struct Assignment {
    const Token* target; // the last name of the target (".GameName" of "Controller.GameName")
    const Token* value;
};

bool endsValue(const std::vector<Token>& tokens, size_t i)
{
    return i >= tokens.size() || tokens[i].kind == Token::Kind::EndOfStatement || startsStatement(tokens[i])
        || tokens[i].kind == Token::Kind::Comma;
}

std::vector<Assignment> assignments(const std::vector<Token>& tokens)
{
    std::vector<Assignment> found;
    bool atStart = true; // where a statement (or a declared name) may begin
    bool inDeclaration = false; // "Const a = 1, b = 2": each name after a comma
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::EndOfStatement || startsStatement(t)) {
            atStart = true;
            inDeclaration = false;
            continue;
        }
        if (atStart && t.kind == Token::Kind::Name && declares(t)) {
            inDeclaration = true;
            continue;
        }
        if (inDeclaration && t.kind == Token::Kind::Comma) {
            atStart = true;
            continue;
        }
        if (atStart && t.kind == Token::Kind::Name) {
            // The target: a name, or a member of an object ("Controller.GameName").
            size_t j = i;
            while (j + 1 < tokens.size() && tokens[j + 1].kind == Token::Kind::Name && tokens[j + 1].afterDot)
                ++j;
            if (j + 2 < tokens.size() && tokens[j + 1].kind == Token::Kind::Equals
                && (tokens[j + 2].kind == Token::Kind::String || tokens[j + 2].kind == Token::Kind::Name)
                && endsValue(tokens, j + 3))
                found.push_back({&tokens[j], &tokens[j + 2]});
            i = j;
        }
        atStart = false;
    }
    return found;
}

// A target is the controller's game name, or a variable it is set from.
struct Target {
    QByteArrayView name;
    bool member;
    bool matches(const Token& t) const
    {
        return t.afterDot == member && t.text.compare(name, Qt::CaseInsensitive) == 0;
    }
};

QString stringValue(QByteArrayView body)
{
    QByteArray value = body.toByteArray();
    value.replace("\"\"", "\"");
    return QString::fromLatin1(value).trimmed();
}

QStringList romNamesIn(const QByteArray& script, const std::vector<qsizetype>& gameNameAt)
{
    const std::vector<Token> first = statementsAt(script, gameNameAt);
    std::vector<Assignment> all = assignments(first);
    // A variable the game name is set from: its statements too.
    QList<QByteArray> variables;
    const Target gameName{QByteArrayView("cgamename"), false}, controllerName{QByteArrayView("gamename"), true};
    for (const Assignment& a : all)
        if ((gameName.matches(*a.target) || controllerName.matches(*a.target)) && a.value->kind == Token::Kind::Name
            && !a.value->afterDot && !gameName.matches(*a.value))
            variables.append(a.value->text.toByteArray().toLower());
    std::vector<Token> both;
    if (!variables.isEmpty()) {
        variables.prepend(QByteArrayLiteral("gamename"));
        both = statementsWith(script, variables);
        all = assignments(both);
    }
    // The controller's game name, and a variable it is set from
    // (".GameName = OptRom", with OptRom set by the table's options).
    QList<Target> targets{{QByteArrayView("cgamename"), false}, {QByteArrayView("gamename"), true}};
    const auto isTarget = [&](const Token& t) {
        for (const Target& target : targets)
            if (target.matches(t))
                return true;
        return false;
    };
    for (const Assignment& a : all)
        if (isTarget(*a.target) && a.value->kind == Token::Kind::Name && !a.value->afterDot && !isTarget(*a.value)
            && !a.value->is("true") && !a.value->is("false"))
            targets.append({a.value->text, false});
    QStringList names;
    for (const Assignment& a : all) {
        if (a.value->kind != Token::Kind::String || !isTarget(*a.target))
            continue;
        const QString name = stringValue(a.value->text);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

bool loadsPinmame(const std::vector<Token>& tokens)
{
    bool createsController = false;
    bool loadsElectroMechanical = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::Name && !t.afterDot) {
            const bool defined = i > 0 && (tokens[i - 1].is("sub") || tokens[i - 1].is("function"));
            // A call of LoadVPM (or LoadVPMALT, its two-controller form).
            if (!defined && (t.is("loadvpm") || t.is("loadvpmalt")))
                return true;
            if (!defined && t.is("loadem"))
                loadsElectroMechanical = true;
        }
        if (t.kind == Token::Kind::String && t.text.size() >= 19
            && t.text.trimmed().compare(QByteArrayView("vpinmame.controller"), Qt::CaseInsensitive) == 0)
            createsController = true;
    }
    // The shared loader of many tables holds CreateObject("VPinMAME.Controller")
    // for every kind of table; an electro-mechanical one calls LoadEM and never
    // reaches it.
    return createsController && !loadsElectroMechanical;
}

// The words both questions start from, found in one pass.
struct Found {
    std::vector<qsizetype> gameName, loaders;
};

Found findWords(const QByteArray& script)
{
    Found f;
    for (const auto& [at, index] : wordsAt(script,
                                           {QByteArrayLiteral("gamename"), QByteArrayLiteral("loadvpm"),
                                            QByteArrayLiteral("loadem"), QByteArrayLiteral("vpinmame.controller")}))
        (index == 0 ? f.gameName : f.loaders).push_back(at);
    return f;
}

} // namespace

QStringList romNamesInScript(const QByteArray& script)
{
    return romNamesIn(script, findWords(script).gameName);
}

bool scriptLoadsPinmame(const QByteArray& script)
{
    return loadsPinmame(statementsAt(script, findWords(script).loaders));
}

PinmameUse pinmameUseOf(const QByteArray& script)
{
    const Found f = findWords(script);
    return {loadsPinmame(statementsAt(script, f.loaders)), romNamesIn(script, f.gameName)};
}

} // namespace ludora
