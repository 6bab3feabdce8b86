/*
 * Converts between group IDs and the stored list text, whose tokens are four hexadecimal digits.
 * parse cuts the text into tokens by position alone, without checking the colons. toString joins
 * the tokens back with a colon before each and one at the end.
 */
#include "group_list.h"

#include <cmath>

namespace orvo {

GroupList GroupList::parse(const QString& stored) {
    const QString text = stored.trimmed();
    GroupList list;
    // For example, ":0001:000A:" has 11 characters, and 11 / 5 = 2.2 rounds to 2, giving mid(1,4)
    // "0001" and mid(6,4) "000A".
    const int count = static_cast<int>(std::lround(text.size() / 5.0));
    for (int k = 0; k < count; ++k)
        list.m_tokens << text.mid(5 * k + 1, 4);
    return list;
}

GroupList GroupList::of(const QVector<int>& groupIds) {
    GroupList list;
    for (int id : groupIds)
        list.m_tokens << tokenFor(id);
    return list;
}

QString GroupList::tokenFor(int groupId) {
    return QStringLiteral("%1").arg(groupId, 4, 16, QChar('0')).toUpper();
}

std::optional<int> GroupList::groupOf(const QString& token) {
    if (token.size() != 4)
        return std::nullopt;
    // Each character is checked here, so a sign, a blank or any other character gives nothing.
    for (QChar c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return token.toInt(nullptr, 16);
}

QString GroupList::toString() const {
    QString text = QStringLiteral(":");
    for (const QString& token : m_tokens)
        text += token + ':';
    return text;
}

bool GroupList::names(int groupId) const {
    return m_tokens.contains(tokenFor(groupId));
}

} // namespace orvo
