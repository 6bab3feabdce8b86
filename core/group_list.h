#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

// The groups of a user, or the groups that may reach a folder or page. Stored as ":" before each
// four-digit upper-case hexadecimal group token and one more ":" at the end (":0001:000A:"); a
// list is read into its tokens once, and this is the one place that reads or writes the text.
class GroupList {
public:
    GroupList() = default;
    // Reads stored text, blanks around it ignored: entry k is the four characters from offset
    // 5k+1 (the last of a cut list may be shorter), as many as the length divided by 5, rounded
    // to the nearest integer. Nothing is refused; an odd entry simply names no group.
    static GroupList parse(const QString& stored);
    // The list of the given groups, in the order given.
    static GroupList of(const QVector<int>& groupIds);
    // The token of a group ID, zero-padded upper-case hexadecimal (10 gives "000A").
    static QString tokenFor(int groupId);
    // The group of a token of four hexadecimal digits (either case); nothing for any other token.
    static std::optional<int> groupOf(const QString& token);

    // The stored text; ":" for no groups.
    QString toString() const;
    // The entries as read, repeats and odd ones included, in the stored order (taken over from a
    // temporary list, so that a loop over a list just read does not outlive it).
    const QStringList& tokens() const& { return m_tokens; }
    QStringList tokens() && { return std::move(m_tokens); }
    bool isEmpty() const { return m_tokens.isEmpty(); }
    // Whether an entry is the group's token, compared exactly (a stale or lower-case token names
    // no group).
    bool names(int groupId) const;

    bool operator==(const GroupList&) const = default;

private:
    QStringList m_tokens;
};

} // namespace orvo
