/*
 * Handles two password forms side by side: a legacy reversible hex encoding stamped with a 32-bit
 * millisecond tick, and libsodium's Argon2 hash strings. checkPassword tells them apart by the
 * "$argon2" prefix. It verifies a hash through libsodium and a legacy value by decoding and
 * comparing, and reports which form matched so a caller can rehash.
 */
#include "password_coder.h"

#include <algorithm>
#include <chrono>
#include <sodium.h>
#include <stdexcept>

namespace orvo {

std::uint32_t tickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeping the low 32 bits makes the value wrap after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) & 0xFFFFFFFFu);
}

QString OrvoCoder(const QString& text) {
    return OrvoCoder(text, tickCount());
}

QString OrvoCoder(const QString& text, std::uint32_t tick) {
    // For "ab" at tick 0x1F: "0000001f" + "0002" + "61" + "62", upper-cased to "0000001F00026162".
    QString out = QStringLiteral("%1%2").arg(tick, 8, 16, QChar('0')).arg(text.size(), 4, 16, QChar('0'));
    for (QChar c : text) {
        // Characters above Latin-1 are written as '?', so each character takes exactly two hex
        // digits.
        const ushort code = c.unicode() <= 0xFF ? c.unicode() : '?';
        out += QStringLiteral("%1").arg(code, 2, 16, QChar('0'));
    }
    return out.toUpper();
}

namespace {
bool isHexDigit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

std::optional<QString> OrvoDecoder(const QString& encoded) {
    // The tick count and the length field are skipped; the pairs alone make the text.
    const QString body = encoded.mid(12, 999);
    // Half the length, rounded to nearest with halves to the even neighbour.
    const int len = static_cast<int>(body.size());
    int n = len / 2;
    // For a 7-digit body, n is 3, which is odd, so it becomes 4 and the last pair is one digit.
    if (len % 2 == 1 && n % 2 == 1)
        n += 1;
    QString out;
    for (int k = 0; k < n; ++k) {
        const QString pair = body.mid(2 * k, 2);
        // One bad pair makes the whole value undecodable rather than partly decoded.
        if (pair.isEmpty() || !std::all_of(pair.begin(), pair.end(), isHexDigit))
            return std::nullopt;
        out += QChar(static_cast<char16_t>(pair.toUInt(nullptr, 16)));
    }
    return out;
}

QString hashPassword(const QString& password) {
    // sodium_init may be called more than once; only a negative result means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

PasswordCheck checkPassword(const QString& stored, const QString& typed) {
    if (isPasswordHash(stored)) {
        if (sodium_init() < 0)
            return PasswordCheck::Mismatch;
        const QByteArray hash = stored.toLatin1();
        const QByteArray pw = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                        static_cast<unsigned long long>(pw.size())) == 0
                   ? PasswordCheck::Match
                   : PasswordCheck::Mismatch;
    }
    const auto decoded = OrvoDecoder(stored);
    if (!decoded)
        return PasswordCheck::Undecodable;
    return *decoded == typed ? PasswordCheck::MatchLegacy : PasswordCheck::Mismatch;
}

} // namespace orvo
