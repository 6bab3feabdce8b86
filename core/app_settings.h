#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace orvo {

// The workstation's application settings: one row of the local table "Config3.db" in the data
// root. Colours are stored as 0x00BBGGRR values.
struct AppSettings {
    int Resolution = 200, ScanColors = 1, ADFCapacit = 50, UseADf = 0, ShowScanUI = 1;
    int TBShow = 1, TBTextOnly = 0, TBFloating = 0, ShowHints = 1, SBShow = 1, SBLowcase = 0;
    int WindowSize = 1, ConfDelF = 1, ConfDelD = 1;
    QString DFontName = QStringLiteral("DejaVu Sans");
    int DFontSize = 10, DFontColor = 0x000000, DBGColor = 0xFFFFFF;
    int DOpen = 1, DEdit = 1, DExpand = 0, DEmpty = 1;
    QString FFontName = QStringLiteral("DejaVu Sans");
    int FFontSize = 10, FFontColor = 0x000000, FOpen = 1, FEdit = 1, FShowText = 1, FUseLarge = 1;
    int FBGColor = 0xFFFFFF, VBGColor = 0x808080;
    int VMinZoom = 5, VMaxZoom = 400, VDefZoom = 100;
    int IVS1 = 64, IHS1 = 64, IVS2 = 64, IHS2 = 64, ISize = 3, JQuality = 75;

    // An all-zero record with empty font names: what an empty table reads as.
    static AppSettings zeroed();
    bool operator==(const AppSettings&) const = default;
};

// A colour setting (0x00BBGGRR) as a colour.
QColor settingColor(int bgr);

// Creates the settings table with one row of these values when the file does not exist yet or is
// empty (no bytes at all).
bool createSettingsTable(const QString& file, const AppSettings& initial, QString* error = nullptr);
// Reads the row; an empty table gives zeros and empty names; nullopt when the table cannot be read.
std::optional<AppSettings> GetSetupParameters(const QString& file, QString* error = nullptr);
// Writes the record into the row, adding the row when the table is empty.
bool SetSetupParameters(const QString& file, const AppSettings& settings, QString* error = nullptr);

} // namespace orvo
