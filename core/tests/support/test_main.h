#pragma once

#include <QMetaObject>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

namespace orvo::test {

// The command line for one test class of a program with several: options pass on, and so do the
// test functions named on it that the class has. None when functions are named and the class has
// none of them.
std::optional<QStringList> argumentsFor(const QMetaObject& testClass, int argc, char** argv);

// QtTest ends the program once it has listed a class's functions or data tags (-functions,
// -datatags); such a listing runs in a child process of its own.
bool listsOnly(int argc, char** argv);
int runListing(const std::function<int()>& run);

// Runs each test class in turn, each object made only for its run, as QTEST_MAIN runs one.
// Returns the number of failed tests, at most 127, as QTest::qExec does.
template <typename... TestClasses> int runTestClasses(int argc, char** argv) {
    int failed = 0;
    auto run = [&](auto* tag) {
        using TestClass = std::remove_pointer_t<decltype(tag)>;
        const std::optional<QStringList> args = argumentsFor(TestClass::staticMetaObject, argc, argv);
        if (!args)
            return;
        const auto exec = [&args] {
            TestClass object;
            return QTest::qExec(&object, *args);
        };
        failed += listsOnly(argc, argv) ? runListing(exec) : exec();
    };
    (run(static_cast<TestClasses*>(nullptr)), ...);
    return std::min(failed, 127);
}

} // namespace orvo::test

// QTEST_MAIN and QTEST_GUILESS_MAIN for a program of several test classes: a class whose cases all
// run on every database dialect (initTestCase_data) and one whose cases run once.
#define ORVO_TEST_MAIN_WRAPPER(setup, ...)                                                                   \
    int main(int argc, char* argv[]) {                                                                       \
        setup QTEST_SET_MAIN_SOURCE_PATH return orvo::test::runTestClasses<__VA_ARGS__>(argc, argv);         \
    }
#define ORVO_TEST_MAIN(...) ORVO_TEST_MAIN_WRAPPER(QTEST_MAIN_SETUP(), __VA_ARGS__)
#define ORVO_TEST_GUILESS_MAIN(...) ORVO_TEST_MAIN_WRAPPER(QTEST_QAPP_SETUP(QCoreApplication), __VA_ARGS__)
