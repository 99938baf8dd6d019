// The shared set-up of the menu tests: the launcher's services with real
// settings and value tables, a driver set per test, marker texts in place of
// a language module, the four instrument windows as recording subclasses of
// their stand-ins (real menus and displays), and a fake for the program's
// modal dialogs. Every window and driver operation the menus call goes into
// one ordered log. Later menu tests extend this fixture; they never copy it.
#pragma once

#include "core/fake_services.h"
#include "core/langdef.h"
#include "core/marker_texts.h"
#include "driver/adkx520.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {

// A submenu by its path from the bar, and how many items it holds.
struct CountCase {
    // The item numbers from the outermost level inwards, as MenuItemAt takes them.
    std::vector<int> Path;
    int Count;
};

// Calls f for every item below item (not item itself), at every depth.
inline void ForEachBelow(TMenuItem* item, const std::function<void(TMenuItem*)>& f) {
    // A parent comes before its children and the children before the next sibling: for A with
    // child A1, followed by B, the order is A, A1, B. Count() is read again on each pass, so items
    // that f adds behind the present one are visited too. The item must not be null.
    for (int i = 0; i < item->Count(); ++i) {
        f(item->Items(i));
        ForEachBelow(item->Items(i), f);
    }
}

// The driver's and the windows' operations, in call order.
extern std::vector<std::string> MenuLog;
// The Sender of each logged menu event (null for other operations).
extern std::vector<TObject*> MenuLogSenders;
// Logs one event of a window other than the oscilloscope.
void RecordMenuEvent(const std::string& name, TObject* sender);

// A menu item and the logged handler its click reaches first, with the item
// as Sender (nullptr: the click reaches none); by item or by path from a root.
struct TClickCase {
    // A null item fails the check and ends the run over the cases, so a wrong lookup shows up as a
    // test failure and not as a crash.
    TMenuItem* Item;
    // The name as logged, less the prefix given to ExpectClicksReach: with the prefix "Volt." the
    // entry "AcqMenuItemClick" matches "Volt.AcqMenuItemClick".
    const char* Handler;
};
// For items that are easier to name by position. The path is looked up from the root when the
// check starts, not when the case is written, so a table of cases can exist before the menus do.
struct TClickPathCase {
    std::vector<int> Path;
    const char* Handler;
};
// Clicks every item and checks the log; prefix goes before each handler.
void ExpectClicksReach(const std::vector<TClickCase>& cases, const std::string& prefix = "");
// This form passes no prefix on, so its handlers carry the whole logged name, such as
// "Trans.ScrollMenuItemClick".
void ExpectClicksReach(const TMenuItem* root, const std::vector<TClickPathCase>& cases);

// Keeps the behaviour of TKX520 except for starting and stopping a measurement, which only leave a
// log entry. Tests can therefore see in the log where a menu command stops and restarts the driver
// among the window operations.
class TMenuTestDriver : public TKX520 {
public:
    using TKX520::TKX520;
    const char* ClassName() const override { return "TMenuTestDriver"; }
    void StartMeasuring() override;
    void StopMeasuring() override;
};

// Two sorts of override live here. The menu handlers log themselves and then run the real TScope
// handler, so the command takes effect; the operations further down only log, which keeps a
// command's consequences from going further. A new menu handler belongs to the first sort, and
// without an override its clicks would be missing from the log.
class TRecordingScope : public TScope {
public:
    using TScope::TScope;
    // The log entry must come before the inherited call. That call may log operations of its own,
    // and ExpectClicksReach looks for the handler in entry 0.
    void MainMenuItemClick(TObject* Sender) override {
        Record("MainMenuItemClick", Sender);
        TScope::MainMenuItemClick(Sender);
    }
    // Popup handlers are logged like clicks, so a test that opens a menu before a click finds this
    // entry first unless it clears the log in between.
    void FileMenuPopup(TObject* Sender) override {
        Record("FileMenuPopup", Sender);
        TScope::FileMenuPopup(Sender);
    }
    void FileMenuItemClick(TObject* Sender) override {
        Record("FileMenuItemClick", Sender);
        TScope::FileMenuItemClick(Sender);
    }
    void FileTypeMenuItemClick(TObject* Sender) override {
        Record("FileTypeMenuItemClick", Sender);
        TScope::FileTypeMenuItemClick(Sender);
    }
    void FileReadModeMenuItemClick(TObject* Sender) override {
        Record("FileReadModeMenuItemClick", Sender);
        TScope::FileReadModeMenuItemClick(Sender);
    }
    void MeasureMenuItemClick(TObject* Sender) override {
        Record("MeasureMenuItemClick", Sender);
        TScope::MeasureMenuItemClick(Sender);
    }
    // The spectrum window has a handler of the same name. Only the prefixes "Scope." and
    // "Spectrum." tell the two apart in the log.
    void AverageMenuClick(TObject* Sender) override {
        Record("AverageMenuClick", Sender);
        TScope::AverageMenuClick(Sender);
    }
    void ChannelAdjustMenuPopup(TObject* Sender) override {
        Record("ChannelAdjustMenuPopup", Sender);
        TScope::ChannelAdjustMenuPopup(Sender);
    }
    void ChannelAdjustMenuItemClick(TObject* Sender) override {
        Record("ChannelAdjustMenuItemClick", Sender);
        TScope::ChannelAdjustMenuItemClick(Sender);
    }
    // The sender is passed on unchanged, here as in the other handlers, because the inherited code
    // receives the same item that was clicked and the log must name that item too.
    void SensitivityMenuClick(TObject* Sender) override {
        Record("SensitivityMenuClick", Sender);
        TScope::SensitivityMenuClick(Sender);
    }
    void CouplingMenuClick(TObject* Sender) override {
        Record("CouplingMenuClick", Sender);
        TScope::CouplingMenuClick(Sender);
    }
    void InvertMenuClick(TObject* Sender) override {
        Record("InvertMenuClick", Sender);
        TScope::InvertMenuClick(Sender);
    }
    void UnitsMenuClick(TObject* Sender) override {
        Record("UnitsMenuClick", Sender);
        TScope::UnitsMenuClick(Sender);
    }
    void MouseSensMenuItemClick(TObject* Sender) override {
        Record("MouseSensMenuItemClick", Sender);
        TScope::MouseSensMenuItemClick(Sender);
    }
    void HorizontalMenuPopup(TObject* Sender) override {
        Record("HorizontalMenuPopup", Sender);
        TScope::HorizontalMenuPopup(Sender);
    }
    void HorizontalMenuClick(TObject* Sender) override {
        Record("HorizontalMenuClick", Sender);
        TScope::HorizontalMenuClick(Sender);
    }
    // If the inherited handler redraws, DrawMeasurement appears behind this entry, so the order of
    // the log shows the command and then its effect.
    void SamplFreqMenuItemClick(TObject* Sender) override {
        Record("SamplFreqMenuItemClick", Sender);
        TScope::SamplFreqMenuItemClick(Sender);
    }
    void RecLenMenuItemClick(TObject* Sender) override {
        Record("RecLenMenuItemClick", Sender);
        TScope::RecLenMenuItemClick(Sender);
    }
    void PreTrigMenuItemClick(TObject* Sender) override {
        Record("PreTrigMenuItemClick", Sender);
        TScope::PreTrigMenuItemClick(Sender);
    }
    void HorMouseSensMenuItemClick(TObject* Sender) override {
        Record("HorMouseSensMenuItemClick", Sender);
        TScope::HorMouseSensMenuItemClick(Sender);
    }
    void TriggerMenuPopup(TObject* Sender) override {
        Record("TriggerMenuPopup", Sender);
        TScope::TriggerMenuPopup(Sender);
    }
    void TrigMenuItemClick(TObject* Sender) override {
        Record("TrigMenuItemClick", Sender);
        TScope::TrigMenuItemClick(Sender);
    }
    void TrigSourceMenuItemClick(TObject* Sender) override {
        Record("TrigSourceMenuItemClick", Sender);
        TScope::TrigSourceMenuItemClick(Sender);
    }
    void TrigModeMenuItemClick(TObject* Sender) override {
        Record("TrigModeMenuItemClick", Sender);
        TScope::TrigModeMenuItemClick(Sender);
    }
    void CursorsMenuPopup(TObject* Sender) override {
        Record("CursorsMenuPopup", Sender);
        TScope::CursorsMenuPopup(Sender);
    }
    // Changes to the cursors go through the real code, while drawing and storing the cursor state
    // are cut off by the overrides below.
    void CursorMenuItemClick(TObject* Sender) override {
        Record("CursorMenuItemClick", Sender);
        TScope::CursorMenuItemClick(Sender);
    }
    void MathMenuPopup(TObject* Sender) override {
        Record("MathMenuPopup", Sender);
        TScope::MathMenuPopup(Sender);
    }
    void MathMenuItemClick(TObject* Sender) override {
        Record("MathMenuItemClick", Sender);
        TScope::MathMenuItemClick(Sender);
    }
    void ReferenceMenuItemClick(TObject* Sender) override {
        Record("ReferenceMenuItemClick", Sender);
        TScope::ReferenceMenuItemClick(Sender);
    }
    // Settings commands may ask for a dialog. The fixture answers through MenuContext.ShowDialog,
    // so the real handler can run here without a user.
    void SettingsMenuItemClick(TObject* Sender) override {
        Record("SettingsMenuItemClick", Sender);
        TScope::SettingsMenuItemClick(Sender);
    }
    void HelpMenuItemClick(TObject* Sender) override {
        Record("HelpMenuItemClick", Sender);
        TScope::HelpMenuItemClick(Sender);
    }
    void VertViewMenuPopup(TObject* Sender) override {
        Record("VertViewMenuPopup", Sender);
        TScope::VertViewMenuPopup(Sender);
    }
    void VertViewMenuItemClick(TObject* Sender) override {
        Record("VertViewMenuItemClick", Sender);
        TScope::VertViewMenuItemClick(Sender);
    }
    void HorViewMenuPopup(TObject* Sender) override {
        Record("HorViewMenuPopup", Sender);
        TScope::HorViewMenuPopup(Sender);
    }
    void HorViewMenuItemClick(TObject* Sender) override {
        Record("HorViewMenuItemClick", Sender);
        TScope::HorViewMenuItemClick(Sender);
    }
    void EnvelopeMenuPopup(TObject* Sender) override {
        Record("EnvelopeMenuPopup", Sender);
        TScope::EnvelopeMenuPopup(Sender);
    }
    void EnvelopeMenuItemClick(TObject* Sender) override {
        Record("EnvelopeMenuItemClick", Sender);
        TScope::EnvelopeMenuItemClick(Sender);
    }
    void EnvelopeModeMenuItemClick(TObject* Sender) override {
        Record("EnvelopeModeMenuItemClick", Sender);
        TScope::EnvelopeModeMenuItemClick(Sender);
    }
    void EnvelopeNumberMenuItemClick(TObject* Sender) override {
        Record("EnvelopeNumberMenuItemClick", Sender);
        TScope::EnvelopeNumberMenuItemClick(Sender);
    }
    void UndoZoomMenuPopup(TObject* Sender) override {
        Record("UndoZoomMenuPopup", Sender);
        TScope::UndoZoomMenuPopup(Sender);
    }
    void RemoveMemosMenuPopup(TObject* Sender) override {
        Record("RemoveMemosMenuPopup", Sender);
        TScope::RemoveMemosMenuPopup(Sender);
    }
    void RemoveAllMemosClick(TObject* Sender) override {
        Record("RemoveAllMemosClick", Sender);
        TScope::RemoveAllMemosClick(Sender);
    }
    // Takes part in the same scheme although its name does not mention a menu: it logs first and
    // then does the real work.
    void FileExportClick(TObject* Sender) override {
        Record("FileExportClick", Sender);
        TScope::FileExportClick(Sender);
    }
    // Logs the flag and the file name inside the entry, as in Scope.UpdateCaption(0,name), and
    // leaves the real caption alone. A test compares the whole string to check the arguments.
    void UpdateCaption(bool withName, const std::string& fileName) override;

    // Logged for the horizontal, cursor and reference commands.
    void DrawMeasurement() override { Record("DrawMeasurement", nullptr); }
    // From here on the button handlers do not call TScope. A test proves that the menu command
    // reached the button's handler, not what the button would do.
    void TimebaseFullViewButtonClick(TObject* Sender) override {
        Record("TimebaseFullViewButtonClick", Sender);
    }
    void FullViewButtonClick(TObject* Sender) override { Record("FullViewButtonClick", Sender); }
    // What the file, measure and settings commands call.
    void HoldRunButtonClick(TObject* Sender) override { Record("HoldRunButtonClick", Sender); }
    void OneShotButtonClick(TObject* Sender) override { Record("OneShotButtonClick", Sender); }
    void AutoSetupButtonClick(TObject* Sender) override { Record("AutoSetupButtonClick", Sender); }
    void CommentButtonClick(TObject* Sender) override { Record("CommentButtonClick", Sender); }
    // Has no sender to report, so null is logged to keep the two lists in step.
    void StoreCursorState() override { Record("StoreCursorState", nullptr); }

private:
    // Static because it touches only the global lists. It adds "Scope." itself, so the calls above
    // pass the bare method name, whereas the other windows hand their full name to
    // RecordMenuEvent.
    static void Record(const std::string& name, TObject* sender);
};

// Each override here logs and then runs the real TVoltMeter handler; unlike the other windows this
// one has no operation that is merely noted. What a click changes in the voltmeter can therefore
// be checked on the window itself after the log.
class TRecordingVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    void FileMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Volt.FileMenuItemClick", Sender);
        TVoltMeter::FileMenuItemClick(Sender);
    }
    void MeasureMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Volt.MeasureMenuItemClick", Sender);
        TVoltMeter::MeasureMenuItemClick(Sender);
    }
    // The prefix "Volt." is part of the text given to RecordMenuEvent, which adds nothing. A
    // misspelt prefix here would make the checks of this handler fail.
    void AcqMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Volt.AcqMenuItemClick", Sender);
        TVoltMeter::AcqMenuItemClick(Sender);
    }
    void SaveAquisitionClick(TObject* Sender) override {
        RecordMenuEvent("Volt.SaveAquisitionClick", Sender);
        TVoltMeter::SaveAquisitionClick(Sender);
    }
    void PrintAquisitionClick(TObject* Sender) override {
        RecordMenuEvent("Volt.PrintAquisitionClick", Sender);
        TVoltMeter::PrintAquisitionClick(Sender);
    }
    void SettingsMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Volt.SettingsMenuItemClick", Sender);
        TVoltMeter::SettingsMenuItemClick(Sender);
    }
    // The inherited handler gets the clicked item as Sender, so a test has to click a real item of
    // the menu and not call this with null.
    void SampleFrequencyClick(TObject* Sender) override {
        RecordMenuEvent("Volt.SampleFrequencyClick", Sender);
        TVoltMeter::SampleFrequencyClick(Sender);
    }
    void HelpMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Volt.HelpMenuItemClick", Sender);
        TVoltMeter::HelpMenuItemClick(Sender);
    }
    // The input range, coupling and mode handlers below are logged in the same way whether a menu
    // item or another control calls them; the logged sender tells which one it was.
    void InputRangePopupClicked(TObject* Sender) override {
        RecordMenuEvent("Volt.InputRangePopupClicked", Sender);
        TVoltMeter::InputRangePopupClicked(Sender);
    }
    void CouplingSpeedButtonClick(TObject* Sender) override {
        RecordMenuEvent("Volt.CouplingSpeedButtonClick", Sender);
        TVoltMeter::CouplingSpeedButtonClick(Sender);
    }
    void ChModeClick(TObject* Sender) override {
        RecordMenuEvent("Volt.ChModeClick", Sender);
        TVoltMeter::ChModeClick(Sender);
    }
    void ResetMinMaxBtnClick(TObject* Sender) override {
        RecordMenuEvent("Volt.ResetMinMaxBtnClick", Sender);
        TVoltMeter::ResetMinMaxBtnClick(Sender);
    }
    void DisplaySettingsClick(TObject* Sender) override {
        RecordMenuEvent("Volt.DisplaySettingsClick", Sender);
        TVoltMeter::DisplaySettingsClick(Sender);
    }
    void MeasurementChangeClick(TObject* Sender) override {
        RecordMenuEvent("Volt.MeasurementChangeClick", Sender);
        TVoltMeter::MeasurementChangeClick(Sender);
    }
    // The handlers for value, unit and precision differ only in their names, so a menu item wired
    // to its neighbour's handler shows up as a wrong name in entry 0.
    void DisplayValueChangeClicked(TObject* Sender) override {
        RecordMenuEvent("Volt.DisplayValueChangeClicked", Sender);
        TVoltMeter::DisplayValueChangeClicked(Sender);
    }
    void UnitsOfMeasureChangeClick(TObject* Sender) override {
        RecordMenuEvent("Volt.UnitsOfMeasureChangeClick", Sender);
        TVoltMeter::UnitsOfMeasureChangeClick(Sender);
    }
    void NumbersPrecisionChangedClick(TObject* Sender) override {
        RecordMenuEvent("Volt.NumbersPrecisionChangedClick", Sender);
        TVoltMeter::NumbersPrecisionChangedClick(Sender);
    }
};

// The menu handlers log and then run the real TSpectrum code. The measuring, drawing and button
// operations after them are replaced by a log entry, so a command's real effect is limited to what
// the handler itself changes.
class TRecordingSpectrum : public TSpectrum {
public:
    using TSpectrum::TSpectrum;
    void THDMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.THDMenuItemClick", Sender);
        TSpectrum::THDMenuItemClick(Sender);
    }
    void AverageMenuClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.AverageMenuClick", Sender);
        TSpectrum::AverageMenuClick(Sender);
    }
    void THDPresentMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.THDPresentMenuItemClick", Sender);
        TSpectrum::THDPresentMenuItemClick(Sender);
    }
    void AxisTypeMenuClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.AxisTypeMenuClick", Sender);
        TSpectrum::AxisTypeMenuClick(Sender);
    }
    // The recorder has a handler with this name too, logged as "Trans.HorAxisTypeMenuClick".
    void HorAxisTypeMenuClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.HorAxisTypeMenuClick", Sender);
        TSpectrum::HorAxisTypeMenuClick(Sender);
    }
    void LogRangeMenuClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.LogRangeMenuClick", Sender);
        TSpectrum::LogRangeMenuClick(Sender);
    }
    void InterpolationMenuClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.InterpolationMenuClick", Sender);
        TSpectrum::InterpolationMenuClick(Sender);
    }

    // Logged for the horizontal and reference commands.
    void ProcessNewMeasurement() override {
        RecordMenuEvent("Spectrum.ProcessNewMeasurement", nullptr);
    }
    // Nothing is drawn. The number of these entries shows how often a command asked for a redraw.
    void DrawSpectra() override { RecordMenuEvent("Spectrum.DrawSpectra", nullptr); }
    // The controls are not brought up to date either, so after a click a test must check the
    // settings and the log, not the state of the buttons.
    void UpdateSpectrumControls() override {
        RecordMenuEvent("Spectrum.UpdateSpectrumControls", nullptr);
    }
    // What the file, measure, channel and settings commands call.
    void THDButtonClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.THDButtonClick", Sender);
    }
    void CommentButtonClick(TObject* Sender) override {
        RecordMenuEvent("Spectrum.CommentButtonClick", Sender);
    }
    // Logged with a null sender, like the other operations that take no control.
    void StoreCursorValues() override { RecordMenuEvent("Spectrum.StoreCursorValues", nullptr); }
};

// Only three menu handlers are recorded and passed on to TTrans. Commands handled elsewhere become
// visible through the operations below, which are noted and not carried out, so a test of such a
// command finds the operation itself in the log.
class TRecordingTrans : public TTrans {
public:
    using TTrans::TTrans;
    void ScrollMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Trans.ScrollMenuItemClick", Sender);
        TTrans::ScrollMenuItemClick(Sender);
    }
    void RecordLengthMenuItemClick(TObject* Sender) override {
        RecordMenuEvent("Trans.RecordLengthMenuItemClick", Sender);
        TTrans::RecordLengthMenuItemClick(Sender);
    }
    void HorAxisTypeMenuClick(TObject* Sender) override {
        RecordMenuEvent("Trans.HorAxisTypeMenuClick", Sender);
        TTrans::HorAxisTypeMenuClick(Sender);
    }
    // Both arguments go into the logged text, in the same form as for the oscilloscope but with
    // the prefix "Trans.".
    void UpdateCaption(bool withName, const std::string& fileName) override;

    // Logged for the horizontal, math and reference commands.
    void DrawSignals() override { RecordMenuEvent("Trans.DrawSignals", nullptr); }
    // Signals and references have entries of their own, so a test can tell whether a command
    // redraws one, the other or both, and in which order.
    void DrawReferences() override { RecordMenuEvent("Trans.DrawReferences", nullptr); }
    // Logged with the sender it was given, so a direct call from a command can be told by that
    // sender.
    void FormResize(TObject* Sender) override { RecordMenuEvent("Trans.FormResize", Sender); }
    void FullViewBtnClick(TObject* Sender) override {
        RecordMenuEvent("Trans.FullViewBtnClick", Sender);
    }
    // What the file, measure and settings commands call.
    void StartButtonClick(TObject* Sender) override {
        RecordMenuEvent("Trans.StartButtonClick", Sender);
    }
    void StopButtonClick(TObject* Sender) override {
        RecordMenuEvent("Trans.StopButtonClick", Sender);
    }
    // The moment is logged as text by std::to_string, which writes a floating value with six
    // decimals. A test that expects this entry should build its string in the same way.
    void SetStartMoment(TDateTime moment) override;
    void CommentButtonClick(TObject* Sender) override {
        RecordMenuEvent("Trans.CommentButtonClick", Sender);
    }
    void StoreCursorState() override { RecordMenuEvent("Trans.StoreCursorState", nullptr); }
};

// The instrument as a test sets it up.
struct TDriverSetup {
    // Start copies this to the driver and to the global channel count. Above 2 it also supplies
    // sample buffers for channels 3 and 4.
    uint16_t Channels = 2;
    bool bHasDCLevel = true;
    bool bHasAndOrTrigger = true;
    bool bHasXorTrigger = true;
    bool bHasWindowTrigger = true;
    // The one trigger feature that is off by default, so a test of its menu entries has to switch
    // it on.
    bool bHasPxiTrigger = false;
    // FillTables turns this into range indices from 3 upwards: 10 gives 3 to 12. Larger values add
    // nothing, and zero still leaves one range.
    int32_t NumberOfRanges = 10;
    // Becomes the highest sample index of the tables, limited to 0 to 132000; the default passes
    // unchanged.
    int32_t lMaxRecordLength = 65520;
    // The tables offer this frequency, its half and its fifth: 50e6, 25e6 and 10e6 by default.
    Extended rMaxSampleFreq = 50e6;
    // When set, twice the top frequency is put before the other three, which shifts their places
    // in the list by one.
    bool bDoubleRate = false;
};

// A test calls either StartUp, which ends with built menus, or Start and then the single steps it
// needs. Before Start the driver and window pointers are null, so the bar functions must not be
// used, and neither must FillTables.
class MenuFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the driver and the windows, fills the menu context.
    void Start(const TDriverSetup& setup = {});
    // The launcher's value tables from the driver and the live settings;
    // adjust, when given, changes them afterwards.
    void FillTables(const std::function<void(TMenuTables&)>& adjust = {});
    // The launcher's start-up: tables, the oscilloscope's FillMenus,
    // BuildMenus and ApplyLanguageMenus, then the recorder's BuildMenus and
    // ApplyLanguageMenus, the spectrum's BuildSpectrumPopupMenus and
    // RefreshSpectrumPopupMenus, and the voltmeter's ApplyLanguage.
    void StartUp(const TDriverSetup& setup = {},
                 const std::function<void(TMenuTables&)>& adjust = {});
    // The item at path of the scope's bar.
    TMenuItem* Bar(std::initializer_list<int> path) const;
    // The item at path of the spectrum's, the recorder's and the voltmeter's
    // bar.
    TMenuItem* SpectrumBar(std::initializer_list<int> path) const;
    TMenuItem* TransBar(std::initializer_list<int> path) const;
    TMenuItem* VoltBar(std::initializer_list<int> path) const;

    // Made anew in SetUp and released in TearDown after the windows and the driver, because
    // MenuContext hands the windows a raw pointer to it.
    std::unique_ptr<TFakeLauncherServices> Services;
    // Installed by address as the text source, so it has to stay in place for the whole test.
    TMarkerTexts Markers;
    // Owned by the fixture and released with Free in TearDown, after the windows. A test must not
    // free it, and one that frees a window itself has to set that window's pointer to null.
    TMenuTestDriver* Driver = nullptr;
    TRecordingScope* ScopeWindow = nullptr;
    TRecordingVoltMeter* VoltWindow = nullptr;
    TRecordingSpectrum* SpectrumWindow = nullptr;
    TRecordingTrans* TransWindow = nullptr;
    // Each modal dialog's set-up, in order; the answers given, first first
    // (none left: Cancel). An answer's fields replace the request's values.
    std::vector<TMenuDialogRequest> DialogRequests;
    // {} is OK with the request as it stands, and {false} is Cancel.
    struct TDialogAnswer {
        bool bOk = true;
        // May be empty. When given it runs before bOk is returned, so it changes the request for a
        // cancelled dialog too, which lets a test check that the menu code ignores such values.
        std::function<void(TMenuDialogRequest&)> Fill;
    };
    // Used up from the front, one for each dialog. Queue the answers before the click, as the
    // dialog is answered within it.
    std::deque<TDialogAnswer> DialogAnswers;

private:
    // Index 0 serves channel 3 and index 1 channel 4. The driver keeps raw pointers into these
    // vectors, so they must not be resized while it lives.
    std::vector<uint16_t> FExtraChannels[2];
};

} // namespace kardeno::test
