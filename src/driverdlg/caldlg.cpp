/*
 * Shows the calibration gains and offsets in a grid and moves them between the cells,
 * CalibrationTable, calibration files and the driver's tables. The constructor shapes the grid and
 * clears the table, so values have to be put in afterwards, for example with CopyTablesFrom;
 * FormShow then writes them to the cells and the backup. Edits stay in the cells until OK or Apply
 * takes them into the table through ReadGridBack, and Cancel restores the table from the backup.
 * Files are loaded into both table and cells but written from the cells, as is the printed report.
 */
#include "driverdlg/caldlg.h"

#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/services.h"
#include "dialogs/message.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "driver/eeprom.h"
#include "driverdlg/calreport.h"
#include "platform/application.h"
#include "platform/keys.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"

#include <algorithm>

namespace kardeno {

TCalibrationDialog* CalibrationDialog = nullptr;
// These captions are shared by the grid and the report. FormCreate fills them for the instrument
// type, so the dialog created last decides what they hold.
TBoundedArray<std::string, 1, 16> CalibrationRowTitles;
TBoundedArray<TBoundedArray<std::string, 1, 3>, 1, 16> CalibrationGainTitles;
TBoundedArray<TBoundedArray<std::string, 1, 2>, 1, 16> CalibrationOffsetTitles;

// Built on first use, so the hooks can be set before a dialog exists; each call returns the same
// set.
TCalibrationDialogHooks& CalibrationDialogHooks() {
    static TCalibrationDialogHooks hooks;
    return hooks;
}

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 27;
constexpr int kButtonGap = 6;

// The driver's values per entry: two gains and two offsets.
constexpr int kDriverValues = 2;

} // namespace

TCalibrationDialog::TCalibrationDialog(TComponent* AOwner, TKX520* hardware)
    : TForm(AOwner), FHardware(hardware) {
    SetName("CalibrationDialog");
    SetBorderStyle(bsDialog);
    SetKeyPreview(true);
    Font()->SetName("Arial");
    CalibrationGrid = NewChild<TCalibrationGrid>(this, this, "CalibrationGrid");
    CalibrationGrid->SetBounds(8, 8, 400, 300);
    CalibrationGrid->SetDefaultColWidth(70);
    CalibrationGrid->SetDefaultRowHeight(20);
    auto button = [this](const char* name, int top) {
        auto* b = NewChild<TButton>(this, this, name);
        b->SetBounds(0, top, kButtonWidth, kButtonHeight);
        return b;
    };
    // No click handler is attached to this button: its work is done in FormClose, which sees mrOk
    // and reads the cells.
    OKButton = button("OKButton", 8);
    OKButton->SetModalResult(mrOk);
    OKButton->SetDefault(true);
    CancelButton = button("CancelButton", 8 + kButtonHeight + kButtonGap);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
    HelpButton = button("HelpButton", 8 + 2 * (kButtonHeight + kButtonGap));
    HelpButton->SetVisible(false);
    // The tops of 0 here and the left edges of all buttons are provisional. FormResize places
    // them, and the constructor calls it last so that it works with the font sizes FormCreate has
    // set.
    OpenButton = button("OpenButton", 0);
    SaveButton = button("SaveButton", 0);
    ApplyButton = button("ApplyButton", 0);
    CheckCalButton = button("CheckCalButton", 0);
    ValueWarning = NewChild<TLabel>(this, this, "ValueWarning");
    ValueWarning->Font()->SetColor(clRed);
    ValueWarning->SetCaption("");
    CalibrationGrid->OnValueChecked = [this](TObject*, int, int, const TCalValueRange* range,
                                             bool refused) { ShowValueWarning(range, refused); };
    OpenDialog = new TOpenDialog(this);
    OpenDialog->DefaultExt = "cal";
    OpenDialog->Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->DefaultExt = "cal";
    SaveDialog->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist,
                                       ofCreatePrompt, ofNoReadOnlyReturn};

    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
    OpenButton->OnClick = [this](TObject* s) { OpenButtonClick(s); };
    SaveButton->OnClick = [this](TObject* s) { SaveButtonClick(s); };
    ApplyButton->OnClick = [this](TObject* s) { ApplyButtonClick(s); };
    CheckCalButton->OnClick = [this](TObject* s) { CheckCalButtonClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    CalibrationDialog = this;
    FormCreate(this);
    FormResize(this);
}

TCalibrationDialog::~TCalibrationDialog() {
    // Another dialog created meanwhile may have taken the global over; it must then keep pointing
    // there.
    if (CalibrationDialog == this) CalibrationDialog = nullptr;
}

// The instrument given at creation wins over the launcher's. The result can be null and is looked
// up anew on each call, so callers have to test it.
TKX520* TCalibrationDialog::Hardware() const {
    if (FHardware) return FHardware;
    TLauncherServices* services = LauncherServices();
    return services ? services->Hardware : nullptr;
}

// The counts come from the instrument of the moment, yet rows and ranges are cut to what the grid
// was given, so that loops over them stay inside it. Without an instrument the default shape is
// returned.
TCalibrationShape TCalibrationDialog::Shape() const {
    TCalibrationShape s;
    const TKX520* hw = Hardware();
    if (!hw) return s;
    s.Gains = hw->GetGainsPerChannel();
    s.Offsets = hw->GetOffsetsPerChannel();
    s.Ranges = std::clamp(hw->NumberOfRanges, 0, kCalDialogRanges);
    s.InstrumentType = hw->byInstrumentType;
    s.ModelName = hw->sInstrumentName;
    // The grid's blocks were made for the instrument known at creation.
    s.Rows = std::min(
        CalibrationRowCount(s.InstrumentType, hw->nChannels, CalibrationGrid->MixedMeasureMode()),
        GridBlocks());
    s.Ranges = std::min<int>(s.Ranges, CalibrationGrid->NumberOfSensitivities());
    return s;
}

int TCalibrationDialog::ShownRows() const {
    const TKX520* hw = Hardware();
    if (!hw) return 0;
    return std::min({CalibrationShownRows(hw->byInstrumentType, hw->nChannels,
                                          CalibrationGrid->MixedMeasureMode()),
                     kCalDialogBackupRows, GridBlocks()});
}

int TCalibrationDialog::GridBlocks() const {
    return CalibrationGrid->NumberOfChannels() + (CalibrationGrid->MixedMeasureMode() ? 1 : 0);
}

// Each table row is a block of columns, its gains first and its offsets behind them; row and index
// count from 1. With 2 gains and 1 offset per channel, the offset of row 2 lies at FixedCols + 3 +
// 2 + 1 - 1, five columns past the fixed ones.
int TCalibrationDialog::GridCol(int row, bool isGain, int index) const {
    const int g = CalibrationGrid->GainsPerChannel(), o = CalibrationGrid->OffsetsPerChannel();
    return CalibrationGrid->FixedCols() + (row - 1) * (g + o) + (isGain ? 0 : g) + index - 1;
}

int TCalibrationDialog::GridRow(int range) const {
    return CalibrationGrid->FixedRows() + range - 1;
}

void TCalibrationDialog::SetTexts(const std::string& unreadable, const std::string& otherInstrument,
                                  const std::string& notFound) {
    sUnreadableText = unreadable;
    sOtherInstrumentText = otherInstrument;
    sNotFoundText = notFound;
}

// ------------------------------------------------------------ form

void TCalibrationDialog::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    CalibrationGrid->Font()->SetSize(ScaledFontSizes[8]);
    const TKX520* hw = Hardware();
    if (hw) {
        TCalibrationGrid* grid = CalibrationGrid;
        grid->SetGainsPerChannel(static_cast<uint16_t>(hw->GetGainsPerChannel()));
        grid->SetOffsetsPerChannel(static_cast<uint16_t>(hw->GetOffsetsPerChannel()));
        grid->SetNumberOfSensitivities(
            static_cast<uint16_t>(std::clamp(hw->NumberOfRanges, 0, kCalDialogRanges)));
        grid->SetNumberOfChannels(hw->nChannels);
        grid->SetMixedMeasureMode((hw->wFeatures & 4) != 0);
        // For the calibration family the channel count set above is replaced by kCalFamilyRows, so
        // this line has to follow the general one.
        if (IsCalibrationFamily(hw->byInstrumentType)) grid->SetNumberOfChannels(kCalFamilyRows);
    }
    // A new dialog holds default entries, not the instrument's values; FormShow would show these
    // if nothing filled the table in between.
    for (int r = 1; r <= kCalDialogBackupRows; ++r)
        for (TCalibrationEntry& e : CalibrationTable[r])
            e = TCalibrationEntry{};

    const TCalibrationTitles titles = CalibrationTitles(hw ? hw->byInstrumentType : 0);
    CalibrationRowTitles = titles.Rows;
    CalibrationGainTitles = titles.Gains;
    CalibrationOffsetTitles = titles.Offsets;
    for (int r = 1; r <= kCalFamilyRows; ++r) {
        CalibrationGrid->SetChannelCaptions(r, CalibrationRowTitles[r]);
        for (int i = 1; i <= 3; ++i)
            CalibrationGrid->SetGainCaptions(r, i, CalibrationGainTitles[r][i]);
        for (int m = 1; m <= 2; ++m)
            CalibrationGrid->SetOffsetCaptions(r, m, CalibrationOffsetTitles[r][m]);
    }
    CheckCalButton->SetVisible(false);
}

// The driver has one range for gains and one for offsets; it is repeated for each index because
// the grid and the file reader are given limits per value. Without an instrument the former limits
// stay.
void TCalibrationDialog::ReadLimits() {
    const TKX520* hw = Hardware();
    if (!hw) return;
    const TCalibrationShape s = Shape();
    for (int i = 1; i <= std::min(s.Gains, kCalDialogValues); ++i) {
        Limits.GainLowerLimit[i] = hw->GetGainMinimum();
        Limits.GainUpperLimit[i] = hw->GetGainMaximum();
    }
    for (int m = 1; m <= std::min(s.Offsets, kCalDialogValues); ++m) {
        Limits.OffsetLowerLimit[m] = hw->GetOffsetMinimum();
        Limits.OffsetUpperLimit[m] = hw->GetOffsetMaximum();
    }
}

void TCalibrationDialog::FormShow(TObject*) {
    Font()->SetName(DialogFontName());
    TCalibrationGrid* grid = CalibrationGrid;
    grid->SetLeftCol(grid->FixedCols());
    grid->SetTopRow(grid->FixedRows());
    // Each row takes its height and one grid line, with one more line and 2 pixels over: 9 rows of
    // 20 with lines of 1 give 9 * 21 + 1 + 2 = 192. FormResize must come after this, as it places
    // the warning line from the grid's height.
    grid->SetHeight(grid->RowCount() * (grid->DefaultRowHeight() + grid->GridLineWidth()) +
                    grid->GridLineWidth() + 2);
    ReadLimits();
    const TCalibrationShape s = Shape();
    for (int i = 1; i <= std::min(s.Gains, kCalDialogValues); ++i)
        grid->SetValueRanges(i, {Limits.GainLowerLimit[i], Limits.GainUpperLimit[i]});
    // Offset limits are kept behind those of the gains: offset 1 uses entry CalMaxGainRanges + 1.
    // ReadGridBack finds a column's entry again through RangeEntry.
    for (int m = 1; m <= std::min(s.Offsets, kCalDialogValues); ++m)
        grid->SetValueRanges(CalMaxGainRanges + m,
                             {Limits.OffsetLowerLimit[m], Limits.OffsetUpperLimit[m]});
    FormResize(this);

    // The backup is renewed on every show, so Cancel goes back to the shown values of the latest
    // show, not to those at the dialog's creation. CheckCalButtonClick calls this method too and
    // so moves that point.
    for (int r = 1; r <= ShownRows(); ++r) {
        for (int k = 1; k <= s.Ranges; ++k) {
            const TCalibrationEntry& e = CalibrationTable[r][k];
            for (int i = 1; i <= s.Gains; ++i)
                grid->SetCell(GridCol(r, true, i), GridRow(k), IntToStr(e.Gains[i]));
            for (int m = 1; m <= s.Offsets; ++m)
                grid->SetCell(GridCol(r, false, m), GridRow(k), IntToStr(e.Offsets[m]));
            CalibrationBackup[r][k] = e;
        }
    }
    // Without an instrument type every range of a row would share one
    // section name: no files then.
    const bool files = s.InstrumentType != 0;
    OpenButton->SetEnabled(files);
    SaveButton->SetEnabled(files);
    try {
        SetActiveControl(OKButton);
    } catch (const std::exception&) {
        // A button that cannot take the focus leaves it where it is.
    }
    if (auto& over = CalibrationDialogHooks().ProgramSettingsForm)
        if (TForm* settings = over()) CenterFormOverControl(settings, this);
}

void TCalibrationDialog::FormResize(TObject*) {
    TCalibrationGrid* grid = CalibrationGrid;
    // With the constructor's sizes and grid lines of 1, the grid becomes 5 * 70 + 8 + 10 = 368
    // wide, so the buttons start at 8 + 368 + 8 = 384 and the client width is 384 + 90 + 8 = 482.
    grid->SetWidth(5 * grid->DefaultColWidth() + 8 * grid->GridLineWidth() + 10);
    const int left = grid->Left() + grid->Width() + grid->Left();
    for (TButton* b :
         {OKButton, CancelButton, HelpButton, OpenButton, SaveButton, ApplyButton, CheckCalButton})
        b->SetLeft(left);
    // The gap is measured from the OK and Cancel buttons, 41 - (8 + 27) = 6, so the lower group
    // follows their spacing. It starts three gaps below Cancel, at 41 + 27 + 18 = 86, and the next
    // button comes at 119; with the Help button visible the start is counted from that one
    // instead.
    const int gap = CancelButton->Top() - (OKButton->Top() + OKButton->Height());
    int top = CancelButton->Top() + CancelButton->Height() + 3 * gap;
    if (HelpButton->Visible())
        top = HelpButton->Top() + HelpButton->Height() +
              3 * (HelpButton->Top() - (CancelButton->Top() + CancelButton->Height()));
    for (TButton* b : {OpenButton, SaveButton, ApplyButton, CheckCalButton}) {
        b->SetTop(top);
        top += b->Height() + gap;
    }
    SetClientWidth(OKButton->Left() + OKButton->Width() + grid->Left());
    // The warning's line under the grid is kept, so that the dialog does not
    // change its size when a warning comes.
    const int line = std::max(ValueWarning->Height(), Canvas()->TextHeight("0") + 2);
    ValueWarning->SetBounds(grid->Left(), grid->Top() + grid->Height() + 4, grid->Width(), line);
    SetClientHeight(2 * grid->Top() + grid->Height() + 4 + line);
}

void TCalibrationDialog::ShowValueWarning(const TCalValueRange* range, bool refused) {
    if (!refused) {
        // Another cell may still wait for its value.
        if (CalibrationGrid->RefusedCells().empty()) ValueWarning->SetCaption("");
        return;
    }
    const TLanguageTexts& t = DialogTexts();
    // A null range, as for a column without a range entry, gives the full 32-bit span in the text.
    const TCalValueRange any{INT32_MIN, INT32_MAX};
    const TCalValueRange& r = range ? *range : any;
    ValueWarning->SetCaption(
        InputRangeText(t.AppTextOrEnglish<8725>(), t.AppTextOrEnglish<7354>(), r.Min, r.Max, true));
}

bool TCalibrationDialog::ReadGridBack() {
    // A cell still being typed into is checked first, as leaving it would.
    CalibrationGrid->EndEdit();
    TCalibrationGrid* grid = CalibrationGrid;
    // A value the grid refused and the user has not finished: the dialog
    // stays, the cell is selected and the line under the grid says why.
    const std::vector<TGridCoord> refused = grid->RefusedCells();
    if (!refused.empty()) {
        // Only the first refused cell is selected; once it is corrected, the next attempt stops at
        // the next one.
        const TCalColumn column = grid->Column(refused.front().X);
        grid->SetCol(refused.front().X);
        grid->SetRow(refused.front().Y);
        ShowValueWarning(column.RangeEntry > 0 ? &grid->ValueRanges(column.RangeEntry) : nullptr,
                         true);
        return false;
    }
    // All cells or none: a cell without a number leaves the table as it was.
    const TCalibrationShape s = Shape();
    // Starts as a copy of the table, so entries outside the shape survive the assignment at the
    // end. The limits are not tested below: that is left to the grid, whose refused cells have
    // already ended the method above.
    auto read = std::make_unique<TCalibrationRows>(CalibrationTable);
    for (int r = 1; r <= s.Rows; ++r) {
        for (int k = 1; k <= s.Ranges; ++k) {
            TCalibrationEntry& e = (*read)[r][k];
            for (int pass = 0; pass < 2; ++pass) {
                const bool gain = pass == 0;
                for (int i = 1; i <= (gain ? s.Gains : s.Offsets); ++i) {
                    int32_t value = 0;
                    if (!ParseDecimalInt32(grid->Cells(GridCol(r, gain, i), GridRow(k)), value))
                        return false;
                    (gain ? e.Gains[i] : e.Offsets[i]) = value;
                }
            }
        }
    }
    ShowValueWarning(nullptr, false);
    CalibrationTable = *read;
    return true;
}

// Any result but mrOk, such as closing by the title bar, counts as Cancel. With mrOk the cells are
// read only now, so a refusal can still keep the window open, with the table unchanged.
void TCalibrationDialog::FormClose(TObject*, TCloseAction& Action) {
    Action = caHide;
    if (ModalResult() != mrOk) {
        CancelButtonClick(this);
    } else if (!ReadGridBack()) {
        // A cell without a number: the dialog stays open.
        MessageBeep(MB_ICONWARNING);
        Action = caNone;
    }
}

// Restores the table only; the cells keep the edited text until they are written again. A click on
// Cancel can bring two calls, this one and the one from FormClose, and the second just copies the
// same values again.
void TCalibrationDialog::CancelButtonClick(TObject*) {
    const int ranges = Shape().Ranges;
    for (int r = 1; r <= kCalDialogBackupRows; ++r)
        for (int k = 1; k <= ranges; ++k)
            CalibrationTable[r][k] = CalibrationBackup[r][k];
}

void TCalibrationDialog::ApplyButtonClick(TObject* Sender) {
    if (!ReadGridBack()) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    // The handler runs once the table has the new values and is passed nothing but the sender, so
    // it has to take them from the dialog.
    if (OnApply) OnApply(Sender);
}

void TCalibrationDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Because the constructor turns on key preview, this works whichever control has the focus. F3
    // to F8 are passed on to the hook; other keys are left to the dialog's controls.
    if (Key < VK_F3 || Key > VK_F8) return;
    if (auto& keyDown = CalibrationDialogHooks().ScopeKeyDown) keyDown(Key, Shift);
}

void TCalibrationDialog::OpenButtonClick(TObject*) {
    OpenDialog->FileName.clear();
    OpenDialog->Title = sOpenTitle;
    OpenDialog->DefaultExt = sDefaultExtText;
    OpenDialog->Filter = sFilterText;
    OpenDialog->InitialDir = CalibrationFolder();
    if (!OpenDialog->Execute()) return;
    // Folder and name are kept before the file is read, so they stay even when the load fails, and
    // SaveButtonClick then offers this name.
    KeepCalibrationFolder(OpenDialog->FileName);
    sLastFileName = OpenDialog->FileName;
    LoadCalibrationFile(OpenDialog->FileName);
}

std::string TCalibrationDialog::SerialFileName(int width) const {
    const TKX520* hw = Hardware();
    return FormatInteger(hw ? hw->wSerialNumber : 0, 2, width) + ".CAL";
}

void TCalibrationDialog::SaveButtonClick(TObject*) {
    SaveDialog->FileName = !sLastFileName.empty() ? sLastFileName : SerialFileName(5);
    SaveDialog->Title = sSaveTitle;
    SaveDialog->Filter = sFilterText;
    SaveDialog->InitialDir = CalibrationFolder();
    if (!SaveDialog->Execute()) return;
    KeepCalibrationFolder(SaveDialog->FileName);
    SaveCalibrationFile(SaveDialog->FileName);
}

std::string TCalibrationDialog::CalibrationFolder() const {
    const TLauncherServices* s = LauncherServices();
    return s && s->asApplicationSetting
               ? s->asApplicationSetting->StartFolder(TFileKind::Calibration)
               : std::string();
}

void TCalibrationDialog::KeepCalibrationFolder(const std::string& fileName) {
    TLauncherServices* s = LauncherServices();
    if (s && s->asApplicationSetting)
        s->asApplicationSetting->KeepFolderOf(TFileKind::Calibration, fileName);
}

// ------------------------------------------------------------ files

void TCalibrationDialog::ShowBox(const std::string& text) {
    Application.MessageBox(text, "", MB_OK | MB_ICONEXCLAMATION);
}

std::unique_ptr<TCalibrationSource>
TCalibrationDialog::OpenCalibrationSource(const std::string& fileName) {
    return std::make_unique<TIniCalibrationSource>(std::make_unique<TMemIniFile>(fileName));
}

bool TCalibrationDialog::LoadCalibrationFile(const std::string& fileName) {
    if (!FileExists(fileName)) {
        ShowBox(sNotFoundText + " (" + fileName + ")");
        return false;
    }
    if (!Hardware()) return false;
    ReadLimits();
    const TCalibrationShape s = Shape();
    // Read whole into a copy first: a file that fails part-way changes
    // nothing.
    auto loaded = std::make_unique<TCalibrationRows>(CalibrationTable);
    try {
        std::unique_ptr<TCalibrationSource> source = OpenCalibrationSource(fileName);
        switch (ReadCalibrationFile(*source, s, Limits, *loaded)) {
        case TCalibrationRead::Read:
            break;
        case TCalibrationRead::OtherInstrument:
            ShowBox(sOtherInstrumentText);
            return false;
        case TCalibrationRead::NoCalibrationFile:
            ShowBox(sUnreadableText);
            return false;
        }
    } catch (const std::exception&) {
        ShowBox(sUnreadableText);
        return false;
    }
    // The backup is not touched, so Cancel still undoes a load. The cells are rewritten from the
    // table, which replaces edits in these rows that Apply had not yet taken over.
    CalibrationTable = *loaded;
    for (int r = 1; r <= std::min(s.Rows, kCalFileRows); ++r) {
        for (int k = 1; k <= s.Ranges; ++k) {
            const TCalibrationEntry& e = CalibrationTable[r][k];
            for (int i = 1; i <= s.Gains; ++i)
                CalibrationGrid->SetCell(GridCol(r, true, i), GridRow(k), IntToStr(e.Gains[i]));
            for (int m = 1; m <= s.Offsets; ++m)
                CalibrationGrid->SetCell(GridCol(r, false, m), GridRow(k), IntToStr(e.Offsets[m]));
        }
    }
    return true;
}

bool TCalibrationDialog::SaveCalibrationFile(const std::string& fileName) {
    const TCalibrationShape s = Shape();
    try {
        // The values come from the cells, not from the table, so edits not yet applied go into the
        // file. StrToInt throws on a cell without a number, and the catch below turns that into
        // the write-error message.
        SaveCalibrationFileAs(fileName, s, [this](int row, int range, bool isGain, int index) {
            return StrToInt(CalibrationGrid->Cells(GridCol(row, isGain, index), GridRow(range)));
        });
    } catch (const std::exception&) {
        ShowBox(sWriteErrorText);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ driver tables

void TCalibrationDialog::CopyTablesTo(TKX520& hardware) {
    CopyRowsTo(hardware, kCalRows);
}

// lastRow is clamped to 0..kCalRows: -1 copies no row, and a number above the limit copies them
// all. Two gains and two offsets per entry are passed on; a gain of index 3 stays in the dialog.
void TCalibrationDialog::CopyRowsTo(TKX520& hardware, int lastRow) {
    const int entries = std::clamp(hardware.NumberOfRanges, 0, kCalEntries);
    const int rows = std::clamp(lastRow, 0, kCalRows);
    for (int r = 1; r <= rows; ++r)
        for (int k = 1; k <= entries; ++k)
            for (int i = 1; i <= kDriverValues; ++i) {
                hardware.GainTable[r][k][i] = CalibrationTable[r][k].Gains[i];
                hardware.OffsetTable[r][k][i] = CalibrationTable[r][k].Offsets[i];
            }
    hardware.ApplyCalibration();
}

// Fills the table only. The cells and the backup follow at the next FormShow, so this has to run
// before it for the values to be seen.
void TCalibrationDialog::CopyTablesFrom(const TKX520& hardware) {
    const int entries = std::clamp(hardware.NumberOfRanges, 0, kCalEntries);
    for (int r = 1; r <= kCalRows; ++r)
        for (int k = 1; k <= entries; ++k)
            for (int i = 1; i <= kDriverValues; ++i) {
                CalibrationTable[r][k].Gains[i] = hardware.GainTable[r][k][i];
                CalibrationTable[r][k].Offsets[i] = hardware.OffsetTable[r][k][i];
            }
}

// ------------------------------------------------------------ check and report

bool TCalibrationDialog::IdentifyAgain() {
    TKX520* hw = Hardware();
    if (!hw) return false;
    // The order matters: measuring ends before the instrument is released, and the search starts
    // only after the release. The factory calibration is restored only when an instrument was
    // found; on a false result the earlier connection has already been given up.
    hw->StopMeasuring();
    hw->ReleaseInstrument();
    hw->SearchInstrument();
    if (!hw->bInstrumentFound) return false;
    hw->RestoreFactoryCalibration();
    return true;
}

void TCalibrationDialog::CheckCalButtonClick(TObject*) {
    CheckCalButton->SetEnabled(false);
    // The button is enabled again on every way out, including the early returns below and an
    // exception.
    TAtExit enable{[this] { CheckCalButton->SetEnabled(true); }};
    if (!IdentifyAgain()) return;
    // The hook comes before FormShow so that values it puts into the table reach the cells, from
    // which both the file and the report are made. FormShow also renews the backup, so a later
    // Cancel goes back to these values.
    if (auto& settings = CalibrationDialogHooks().ProgramSettingsCalibration) settings(this);
    FormShow(this);
    const TKX520* hw = Hardware();
    SaveDialog->Title = sSaveTitle;
    SaveDialog->Filter = sFilterText;
    SaveDialog->FileName = hw->sInstrumentName + "_" + SerialFileName(6);
    SaveDialog->InitialDir = CalibrationFolder();
    if (!SaveDialog->Execute()) return;
    KeepCalibrationFolder(SaveDialog->FileName);
    auto& print = CalibrationDialogHooks().ShowReportPrintDialog;
    // Without the hook, or when the print dialog is declined, nothing is written: the file is
    // saved only once the report is to be printed as well.
    if (!print || !print()) return;
    SaveCalibrationFile(SaveDialog->FileName);
    PrintCalibrationReport(*Printer());
}

void TCalibrationDialog::PrintCalibrationReport(TPrinter& printer) {
    const TKX520* hw = Hardware();
    const TLanguageTexts& t = DialogTexts();
    TCalibrationGrid* grid = CalibrationGrid;
    TCalibrationReportInput in;
    in.Gains = grid->GainsPerChannel();
    in.Offsets = grid->OffsetsPerChannel();
    in.Ranges = grid->NumberOfSensitivities();
    in.Mixed = grid->MixedMeasureMode();
    in.Rows = std::min(grid->NumberOfChannels() + (in.Mixed ? 1 : 0), kCalDialogBackupRows);
    in.SensitivityString = grid->SensitivityString();
    in.MixedString = grid->MixedMeasureModeString();
    for (const std::string& item : *grid->SensitivityList())
        in.SensitivityList.push_back(item);
    // The report fetches its cells through this callback, with the same 1-based row, range and
    // index that GridCol takes, so it prints the text in the grid, including edits not yet
    // applied.
    in.Cell = [this](int row, int range, bool isGain, int index) {
        return CalibrationGrid->Cells(GridCol(row, isGain, index), GridRow(range));
    };
    in.Titles.Rows = CalibrationRowTitles;
    in.Titles.Gains = CalibrationGainTitles;
    in.Titles.Offsets = CalibrationOffsetTitles;

    const TLauncherServices* services = LauncherServices();
    const uint16_t style = services && services->asApplicationSetting
                               ? services->asApplicationSetting->wDateTimeFormatIndex()
                               : 0;
    // The program's one date and time format, as on every page.
    auto dateAndTime = [style](TDateTime moment) {
        return FormatDateStyled(style, moment) + " " + FormatTimeStyled(style, moment);
    };
    // Without an instrument the model is empty, the date, serial number and type are 0, and the
    // check limits keep the defaults of the input structure.
    const std::string model = hw ? hw->sInstrumentName : std::string();
    in.HeaderLine = model + " " + dateAndTime(Now());
    in.DateLine = t.AppTextAt(36808) + dateAndTime(hw ? CalibrationDate(hw->MemoryImage) : 0);
    in.SerialLine = t.AppTextAt(36919) + IntToStr(hw ? hw->wSerialNumber : 0);
    in.WarningText = t.AppTextAt(38162);
    in.InstrumentType = hw ? hw->byInstrumentType : 0;
    in.ModelName = model;
    if (hw) {
        in.GainCheckLower = hw->GetReportGainMinimum();
        in.GainCheckUpper = hw->GetReportGainMaximum();
        in.OffsetCheckLower = hw->GetReportOffsetMinimum();
        in.OffsetCheckUpper = hw->GetReportOffsetMaximum();
    }
    PrintCalibrationReportOn(printer, in, Caption());
}

} // namespace kardeno
