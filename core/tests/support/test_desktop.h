#pragma once

#include <QByteArray>
#include <QHash>
#include <QTemporaryDir>
#include <optional>

namespace orvo::test {

// A desktop that associates no application with any file type, so that its opener (xdg-open)
// falls back to the browser command it is given: "true" stands for an application that takes the
// file, "false" for none that can. The process's environment is set for the object's life and
// given back afterwards.
class TestDesktop {
public:
    explicit TestDesktop(const QByteArray& browser) {
        const QByteArray empty = m_dir.path().toUtf8();
        set("BROWSER", browser);
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            set(name, empty);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            set(name, QByteArray());
    }
    ~TestDesktop() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key(), *it.value());
            else
                qunsetenv(it.key());
        }
    }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

private:
    // An empty value unsets the variable.
    void set(const char* name, const QByteArray& value) {
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_dir;
    QHash<const char*, std::optional<QByteArray>> m_saved;
};

} // namespace orvo::test
