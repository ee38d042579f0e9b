#include "browser/ui/treerows.h"

#include "catalogue/catalogdates.h"

namespace ludora {

const QList<TableColumn>& TreeRows::columns()
{
    using C = TableColumn;
    static const QList<TableColumn> list = {C::ID,      C::DisplayName, C::FileName, C::Favorite,
                                            C::PinMame, C::FileDate,    C::Author,   C::Company,
                                            C::Year,    C::LastPlayed,  C::DateAdded};
    return list;
}

void TreeRows::append(const TableRecord& row)
{
    using C = TableColumn;
    Table t;
    t.id = row.id();
    t.favorite = isYes(row.value(C::Favorite));
    t.pinMame = isYes(row.value(C::PinMame));
    t.author = shared(row.text(C::Author));
    t.company = shared(row.text(C::Company));
    t.year = shared(row.text(C::Year));
    const QString file = row.text(C::FileName);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/')) + 1; // the folder keeps its "/"
    t.folder = shared(QStringView(file).left(slash));
    m_tables.push_back(t);
    addText(row.text(C::DisplayName));
    addText(QStringView(file).mid(slash));
    addText(row.text(C::FileDate));
    addText(row.text(C::LastPlayed));
    addText(row.text(C::DateAdded));
}

quint32 TreeRows::shared(QStringView value)
{
    if (value.isEmpty())
        return 0;
    const size_t hash = qHash(value);
    for (auto it = m_sharedIndex.constFind(hash); it != m_sharedIndex.constEnd() && it.key() == hash; ++it)
        if (m_shared.at(*it) == value)
            return *it;
    const auto index = quint32(m_shared.size());
    m_shared.append(value.toString());
    m_sharedIndex.insert(hash, index);
    return index;
}

void TreeRows::addText(QStringView text)
{
    m_texts.append(text);
    m_ends.push_back(quint32(m_texts.size()));
}

QStringView TreeRows::text(int row, Text which) const
{
    const size_t i = size_t(row) * TextsPerRow + which;
    const quint32 begin = i == 0 ? 0 : m_ends[i - 1];
    return QStringView(m_texts).mid(begin, m_ends[i] - begin);
}

void TreeRows::squeeze()
{
    m_texts.squeeze();
    m_tables.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_sharedIndex.clear(); // only the build looks values up
    m_sharedIndex.squeeze();
}

void TreeRows::clear()
{
    *this = TreeRows();
}

QString TreeRows::fileName(int row) const
{
    if (!m_movedFiles.isEmpty()) {
        const auto it = m_movedFiles.constFind(row);
        if (it != m_movedFiles.constEnd())
            return *it;
    }
    return m_shared.at(m_tables[size_t(row)].folder) + text(row, BaseNameText);
}

void TreeRows::setFileName(int row, const QString& fileName)
{
    m_movedFiles.insert(row, fileName);
}

QString TreeRows::detailLine(int row, int line) const
{
    const Table& t = m_tables[size_t(row)];
    auto date = [&](Text which) { return generalDateText(QVariant(text(row, which).toString())); };
    switch (line) {
    case 0: return QStringLiteral("File Date: ") + date(FileDateText);
    case 1: return QStringLiteral("Author: ") + m_shared.at(t.author);
    case 2: return QStringLiteral("Company: ") + m_shared.at(t.company);
    case 3: return QStringLiteral("Year: ") + m_shared.at(t.year);
    case 4: return QStringLiteral("Last Played: ") + date(LastPlayedText);
    case 5: return QStringLiteral("Date Added: ") + date(DateAddedText);
    default: return {};
    }
}

} // namespace ludora
