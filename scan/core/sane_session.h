#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>

namespace orvo {

// A scanner as SANE lists it.
struct ScannerDevice {
    QString name; // what SANE opens it by ("test:0", "escl:https://...")
    QString vendor;
    QString model;
    QString type;

    QString displayName() const;
};

// One option of an open scanner, copied from its descriptor and its current value.
struct ScanOption {
    enum Type { Bool, Int, Fixed, String, Button, Group };
    enum Constraint { NoConstraint, Range, WordList, StringList };
    enum Unit { NoUnit, Pixel, Bit, Millimetre, Dpi, Percent, Microsecond };

    int index = 0;
    QString name;
    QString title;
    QString description;
    Type type = Int;
    Unit unit = NoUnit;
    int count = 1;         // values held: more than one for arrays such as gamma tables
    bool active = true;    // options that do not apply in the current settings are inactive
    bool settable = false; // the program may change it (not only a switch on the device)
    bool advanced = false;
    Constraint constraint = NoConstraint;
    double min = 0, max = 0, step = 0; // Range; step 0 means any value
    QList<double> words;               // WordList
    QStringList strings;               // StringList
    QVariant value; // bool, int, double or QString; invalid for arrays, buttons, groups, unreadable ones
};

// What a change of an option did.
struct OptionChange {
    bool ok = false;
    bool reload = false;  // other options changed too (their values, ranges or whether they apply)
    bool inexact = false; // the scanner took a value near the one asked for
    QString error;
};

enum class PageStatus { Scanned, NoDocuments, Cancelled, Failed };

struct PageResult {
    PageStatus status = PageStatus::Failed;
    QString error;
};

// True when the value of a scanner's "source" option names a document feeder.
bool isFeederSource(const QString& source);

// One SANE session: the library stays initialised while the session lives and at most one scanner
// is open. Every call but cancel() must come from one thread at a time; scanPage() may run on a
// worker thread while the caller waits for it.
class SaneSession {
public:
    using Progress = std::function<void(int percent)>; // -1 while the page length is unknown

    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool initialised() const { return m_initialised; }
    // The scanners SANE can reach; probing networks can take seconds.
    QList<ScannerDevice> devices(QString* error = nullptr) const;

    bool open(const QString& deviceName, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    QString deviceName() const { return m_deviceName; }

    QList<ScanOption> options() const;
    // The option of that name, or one with index 0 when the scanner has none.
    ScanOption option(const QString& name) const;
    // Sets an option; a Button ignores the value.
    OptionChange setOption(int index, const QVariant& value);
    bool feederSelected() const;

    // Scans one page into a TIFF file at path. The file appears only when the page is complete:
    // it is written under a hidden name beside it and renamed; without replace an existing file
    // is never overwritten. A scan that is not complete leaves no file behind.
    PageResult scanPage(const QString& path, bool replace, const Progress& progress = {});
    // Ends a run of pages so the scanner is ready for the next one; forgets a cancel.
    void endScan();
    // Asks a running scanPage() to stop, and every further page until endScan(); safe from any
    // thread.
    void cancel();

private:
    double resolution(const char* name) const;
    PageResult readPage(const QString& tempPath, const Progress& progress);
    PageResult failPage(PageStatus status, const QString& error);

    bool m_initialised = false;
    std::atomic<void*> m_handle{nullptr}; // read by cancel() from other threads
    QString m_deviceName;
    std::atomic<bool> m_cancelled{false};
};

} // namespace orvo
