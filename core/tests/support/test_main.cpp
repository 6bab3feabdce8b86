/*
 * Prepares the command line for each test class of a program that holds several, and runs QtTest
 * listings in a child process. argumentsFor keeps the program name and every option, together with
 * the value of any option that takes one. It also keeps each named test function that the class
 * declares as a private slot with no parameters. listsOnly spots -functions or -datatags, and
 * runListing forks so that QtTest's exit after a listing ends only the child.
 */
#include "test_main.h"

#include <QMetaMethod>
#include <QSet>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace orvo::test {

namespace {
// QtTest's options that take the next argument as their value.
bool takesValue(const QString& option) {
    static const QSet<QString> options{"-o",          "-maxwarnings", "-eventdelay",   "-keydelay",
                                       "-mousedelay", "-seed",        "-minimumvalue", "-minimumtotal",
                                       "-iterations", "-median",      "-perfcounter"};
    return options.contains(option);
}

bool hasTestFunction(const QMetaObject& testClass, const QString& name) {
    for (int i = 0; i < testClass.methodCount(); ++i) {
        const QMetaMethod m = testClass.method(i);
        if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Private &&
            m.parameterCount() == 0 && QString::fromLatin1(m.name()) == name)
            return true;
    }
    return false;
}
} // namespace

std::optional<QStringList> argumentsFor(const QMetaObject& testClass, int argc, char** argv) {
    QStringList args;
    bool named = false, kept = false;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i == 0 || arg.startsWith(u'-')) {
            args << arg;
            // The value after such an option passes on unchanged, so "-o out.txt,txt" is never
            // looked up as a function name; an option at the very end passes on alone.
            if (i > 0 && takesValue(arg) && i + 1 < argc)
                args << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        named = true;
        // Only the text before the first colon is looked up, so "someTest:row 1" matches someTest
        // and passes on whole with its data tag.
        if (hasTestFunction(testClass, arg.section(u':', 0, 0))) {
            args << arg;
            kept = true;
        }
    }
    // Names were given but this class has none of them, so the class is skipped rather than run in
    // full.
    if (named && !kept)
        return std::nullopt;
    return args;
}

bool listsOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-functions") == 0 || qstrcmp(argv[i], "-datatags") == 0)
            return true;
    return false;
}

int runListing(const std::function<int()>& run) {
    // Flushes every stdio buffer before the fork, so text already buffered is not written twice,
    // once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(run());
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal counts as one failure.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace orvo::test
