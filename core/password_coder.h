#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace orvo {

// The legacy reversible password encoding: 8 hex digits of a tick count, 4 hex digits of the
// length, then two hex digits per character (Latin-1 code). New passwords are never stored this
// way; values in it are still accepted at logon and replaced by a hash.
QString OrvoCoder(const QString& text);
QString OrvoCoder(const QString& text, std::uint32_t tick);
// Decodes a legacy value; nullopt when a character pair is not hexadecimal.
std::optional<QString> OrvoDecoder(const QString& encoded);

// A salted slow hash of the password (Argon2id), as stored in USERS.Password.
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);

enum class PasswordCheck { Mismatch, Match, MatchLegacy, Undecodable };
// Compares a typed password with a stored value in either form; MatchLegacy tells the caller to
// replace the stored value by a hash; Undecodable marks a damaged legacy value.
PasswordCheck checkPassword(const QString& stored, const QString& typed);

// A monotonic millisecond clock truncated to 32 bits, standing in for the system tick count.
std::uint32_t tickCount();

} // namespace orvo
