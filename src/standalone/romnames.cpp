#include "standalone/romnames.h"

#include <QList>

namespace ludora {

namespace {

// VBScript as a stream of the tokens these questions need: names (with
// whether a dot stands before them), string literals, "=", and the ends of
// statements (line ends and ":"). Comments (' and Rem) are dropped.
struct Token {
    enum class Kind { Name, String, Equals, EndOfStatement, Other };
    Kind kind = Kind::Other;
    QByteArray text; // the name lower-cased, or the string's value
    bool afterDot = false;
};

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

QList<Token> tokenize(const QByteArray& script)
{
    QList<Token> tokens;
    const qsizetype n = script.size();
    const char* p = script.constData();
    bool lastWasDot = false;
    auto skipToLineEnd = [&](qsizetype i) {
        while (i < n && p[i] != '\n' && p[i] != '\r')
            ++i;
        return i;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = p[i];
        if (c == '\'') {
            i = skipToLineEnd(i);
            continue;
        }
        if (c == '\n' || c == '\r' || c == ':') {
            tokens.append({Token::Kind::EndOfStatement, {}, false});
            lastWasDot = false;
            ++i;
            continue;
        }
        if (c == '_' && (i + 1 >= n || p[i + 1] == '\r' || p[i + 1] == '\n' || p[i + 1] == ' ')) {
            // A line continuation: the statement goes on past the line end.
            qsizetype j = i + 1;
            while (j < n && p[j] == ' ')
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
            QByteArray value;
            qsizetype j = i + 1;
            while (j < n && p[j] != '\n' && p[j] != '\r') {
                if (p[j] == '"') {
                    if (j + 1 < n && p[j + 1] == '"') {
                        value.append('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                value.append(p[j]);
                ++j;
            }
            tokens.append({Token::Kind::String, value, false});
            lastWasDot = false;
            i = (j < n && p[j] == '"') ? j + 1 : j;
            continue;
        }
        if (isNameStart(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(p[j]))
                ++j;
            const QByteArray name = QByteArray(p + i, j - i).toLower();
            if (name == "rem") {
                i = skipToLineEnd(j);
                continue;
            }
            tokens.append({Token::Kind::Name, name, lastWasDot});
            lastWasDot = false;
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
        tokens.append({c == '=' ? Token::Kind::Equals : Token::Kind::Other, QByteArray(1, c), false});
        lastWasDot = false;
        ++i;
    }
    return tokens;
}

// Words after which a new statement begins on the same line.
bool startsStatement(const QByteArray& name)
{
    return name == "then" || name == "else";
}

// Words that may stand before the name a statement assigns.
bool declares(const QByteArray& name)
{
    return name == "const" || name == "dim" || name == "public" || name == "private";
}

// "target = value" where value is one string or one name, standing alone.
struct Assignment {
    QByteArray target; // lower case; ".name" for a member (".GameName", "Controller.GameName")
    const Token* value;
};

bool endsValue(const QList<Token>& tokens, qsizetype i)
{
    return i >= tokens.size() || tokens[i].kind == Token::Kind::EndOfStatement
        || (tokens[i].kind == Token::Kind::Name && startsStatement(tokens[i].text))
        || (tokens[i].kind == Token::Kind::Other && tokens[i].text == ",");
}

QList<Assignment> assignments(const QList<Token>& tokens)
{
    QList<Assignment> found;
    bool atStart = true; // where a statement (or a declared name) may begin
    bool inDeclaration = false; // "Const a = 1, b = 2": each name after a comma
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::EndOfStatement) {
            atStart = true;
            inDeclaration = false;
            continue;
        }
        if (t.kind == Token::Kind::Name && !t.afterDot && startsStatement(t.text)) {
            atStart = true;
            inDeclaration = false;
            continue;
        }
        if (atStart && t.kind == Token::Kind::Name && !t.afterDot && declares(t.text)) {
            inDeclaration = true;
            continue;
        }
        if (inDeclaration && t.kind == Token::Kind::Other && t.text == ",") {
            atStart = true;
            continue;
        }
        if (atStart && t.kind == Token::Kind::Name) {
            // The target: a name, or a member of an object ("Controller.GameName").
            qsizetype j = i;
            while (j + 1 < tokens.size() && tokens[j + 1].kind == Token::Kind::Name && tokens[j + 1].afterDot)
                ++j;
            const Token& last = tokens[j];
            if (j + 2 < tokens.size() && tokens[j + 1].kind == Token::Kind::Equals
                && (tokens[j + 2].kind == Token::Kind::String || tokens[j + 2].kind == Token::Kind::Name)
                && endsValue(tokens, j + 3)) {
                const QByteArray target = last.afterDot ? "." + last.text : last.text;
                found.append({target, &tokens[j + 2]});
            }
            i = j;
        }
        atStart = false;
    }
    return found;
}

} // namespace

QStringList romNamesInScript(const QByteArray& script)
{
    const QList<Token> tokens = tokenize(script);
    const QList<Assignment> all = assignments(tokens);
    // The controller's game name, and a variable it is set from
    // (".GameName = OptRom", with OptRom set by the table's options).
    QList<QByteArray> targets{"cgamename", ".gamename"};
    for (const Assignment& a : all)
        if (targets.contains(a.target) && a.value->kind == Token::Kind::Name && !a.value->afterDot
            && !targets.contains(a.value->text) && a.value->text != "true" && a.value->text != "false")
            targets.append(a.value->text);
    QStringList names;
    for (const Assignment& a : all) {
        if (!targets.contains(a.target) || a.value->kind != Token::Kind::String)
            continue;
        const QString name = QString::fromLatin1(a.value->text).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

bool scriptLoadsPinmame(const QByteArray& script)
{
    const QList<Token> tokens = tokenize(script);
    bool createsController = false;
    bool loadsElectroMechanical = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool defined = i > 0 && tokens[i - 1].kind == Token::Kind::Name
            && (tokens[i - 1].text == "sub" || tokens[i - 1].text == "function");
        if (t.kind == Token::Kind::Name && !t.afterDot && !defined) {
            // A call of LoadVPM (or LoadVPMALT, its two-controller form).
            if (t.text == "loadvpm" || t.text == "loadvpmalt")
                return true;
            if (t.text == "loadem")
                loadsElectroMechanical = true;
        }
        if (t.kind == Token::Kind::String && t.text.trimmed().toLower() == "vpinmame.controller")
            createsController = true;
    }
    // The shared loader of many tables holds CreateObject("VPinMAME.Controller")
    // for every kind of table; an electro-mechanical one calls LoadEM and never
    // reaches it.
    return createsController && !loadsElectroMechanical;
}

} // namespace ludora
