// What one instrument window asks of another. The five windows (scope,
// voltmeter, spectrum, recorder, generator) include none of each other's
// headers: each reaches the others only through these routines, which take
// the windows as the launcher or MenuContext hold them (a null window is an
// absent one: null members, nothing done) and are answered above the windows
// (src/instruments/commands/peers.cpp).
#pragma once

#include "core/global.h"
#include "platform/classes.h"
#include "platform/controls.h"

#include <cstdint>
#include <memory>

namespace kardeno {

class TForm;
class TFunctionGenerator;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
struct TScopeView;
class TScope;
class TSettings;
class TSizableScrollBar;
class TSpectrum;
class TSpeedButton;
class TSweepSettings;
class TTrans;
class TValuesAnalyser;
class TVoltMeter;
class TVoltmeterValuesWindow;

// The program's windows (the globals Scope, VoltMeter, Spectrum, Trans and
// FunctionGenerator); null before a window is made.
TScope* ProgramScope();
TVoltMeter* ProgramVoltMeter();
TSpectrum* ProgramSpectrum();
TTrans* ProgramTrans();
TFunctionGenerator* ProgramFunctionGenerator();

// A window as its form (null for none), and a component as the window it is
// (null when it is not that window).
TForm* FormOf(TVoltMeter* voltmeter);
TScope* AsScope(TComponent* component);
TTrans* AsTrans(TComponent* component);

// ------------------------------------------------------------ the oscilloscope

// The oscilloscope's popups, which serve the other windows too, and the
// controls they follow.
struct TScopePeer {
    TPopupMenu* ChannelAdjustMenu = nullptr;
    TPopupMenu* HorizontalMenu = nullptr;
    TPopupMenu* CursorsMenu = nullptr;
    TPopupMenu* MathMenu = nullptr;
    TPopupMenu* VertViewMenu = nullptr;
    TPopupMenu* UndoZoomMenu = nullptr;
    TMenuItem* Undo1 = nullptr;
    TPopupMenu* RemoveMemosMenu = nullptr;
    // Its command asks before it removes the memos of the display whose
    // comment button is the popup's component.
    TMenuItem* RemoveAllMemos = nullptr;
    TSpeedButton* OneShotButton = nullptr;
    TSizableScrollBar* SizableScrollBar1 = nullptr;
    TBoundedArray<TSpeedButton*, 1, 4> AutoBtns{};
    TVoltmeterValuesWindow* ValuesWindow = nullptr;
    // The channel the next channel command acts on.
    int32_t* MenuChannel = nullptr;
};
TScopePeer ScopePeerOf(TScope* scope);
// The oscilloscope's keyboard commands (TScope::ScopeKeyDown).
void ScopePeerKeyDown(TScope* scope, uint16_t& key, TShiftState shift);

// ------------------------------------------------------------ the voltmeter

// The input-range popup the other windows' range buttons open.
TPopupMenu* VoltMeterInputRangePopup(TVoltMeter* voltmeter);
// The voltmeter's analysis as the values window's calculations ask for it;
// with record settings it reads the record's length and sample frequency
// from them instead of the live settings. Null without a voltmeter.
std::unique_ptr<TValuesAnalyser> VoltMeterAnalyser(TVoltMeter* voltmeter, TForm* window,
                                                   TSettings* record);

// ------------------------------------------------------------ the spectrum analyzer

struct TSpectrumPeer {
    TSpeedButton* OneShotButton = nullptr;
    TBoundedArray<TSpeedButton*, 1, 4> AutoBtns{};
    TSpeedButton* ZoomButton = nullptr;
    TMainMenu* MainMenu = nullptr;
    bool bMenusBuilt = false;
    Extended DisplayLoFreq = 0;
    Extended DisplayHiFreq = 0;
    // The window shows, so its spectra (and a generator sweep) go on.
    bool Visible = false;
};
TSpectrumPeer SpectrumPeerOf(TSpectrum* spectrum);
// The spectrum's zoom undone one step (gains and offsets of count channels
// and the horizontal view from its history into s); the level it leaves.
int32_t UndoSpectrumZoomStep(TSpectrum* spectrum, TSettings& s, int count);

// ------------------------------------------------------------ the recorder

struct TRecorderPeer {
    TVoltmeterValuesWindow* ValuesWindow = nullptr;
    TSpeedButton* ZoomButton = nullptr;
    TBoundedArray<TScopeView, 0, 9>* ZoomHistory = nullptr; // TScopeZoomHistory
    int32_t* ZoomHistoryIndex = nullptr;
};
TRecorderPeer RecorderPeerOf(TTrans* recorder);
// The recorder's keys (TTrans::FormKeyDown).
void RecorderPeerKeyDown(TTrans* recorder, TObject* sender, uint16_t& key, TShiftState shift);

// ------------------------------------------------------------ the function generator

// The generator's sweep settings (null without a generator or sweep).
TSweepSettings* GeneratorSweepSetting(TFunctionGenerator* generator);
// The generator's next sweep step, after each spectrum.
void GeneratorSweepStep(TFunctionGenerator* generator);
// The generator's controls enabled or disabled while another window
// measures.
void EnableGeneratorControls(TFunctionGenerator* generator, bool enable);
// A running sweep whose steps follow the spectrum takes the spectrum's new
// span through the sweep dialog.
void FollowSpectrumSweep(TFunctionGenerator* generator);

} // namespace kardeno
