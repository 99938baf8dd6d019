// A recording TFileWindows for the tests of the trio, the settings files and
// automatic saving: every call in one list ("Voltmeter.Save(.geg)"), with the
// extension of the file it was given (a temporary name counts as its
// target's), and writers that fail or throw on request.
#pragma once

#include "instruments/files/fileio.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace kardeno::test {

// Constructing the object installs it as the receiver of the file code's window calls, and
// destroying it registers null. Nothing a window would do is carried out: each override writes a
// log line, returns a scripted or empty answer, or both.
class TRecordingFileWindows : public TFileWindows {
public:
    TRecordingFileWindows() { RegisterFileWindows(this); }
    ~TRecordingFileWindows() override { RegisterFileWindows(nullptr); }
    // A copy would not register itself, yet its destructor would register null while the original
    // is still in use.
    TRecordingFileWindows(const TRecordingFileWindows&) = delete;
    TRecordingFileWindows& operator=(const TRecordingFileWindows&) = delete;

    std::vector<std::string> Calls;
    // Writers (by log name, "Voltmeter.Save") that return false or throw.
    std::set<std::string> Failing, Throwing;
    // Makes StoreCursorState throw EInOutError; it is separate from Throwing because that call
    // does not go through Writer.
    bool bThrowOnCursorStore = false;
    // The answer of RecorderRecording. PressRecorderStop only logs, so a test has to clear this
    // itself to play the recorder coming to rest.
    bool bRecording = false;
    // The settings file's text, as composed so far, when the voltmeter's
    // sections were written.
    std::string MeasuredTextAtVoltmeter;

    static std::string Ext(const std::string& name) {
        std::string n = name;
        // For process 1234, "seed.geg.1234.0.tmp" is cut to "seed.geg" and logged as ".geg". Only
        // this process's number with counter 0 matches; another temporary name would be logged as
        // ".tmp".
        const std::string tmp = "." + std::to_string(getpid()) + ".0.tmp";
        // The size test comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the suffix.
        if (n.size() > tmp.size() && n.compare(n.size() - tmp.size(), tmp.size(), tmp) == 0)
            n.resize(n.size() - tmp.size());
        return ExtractFileExt(n);
    }

    void StoreCursorState(int kind) override {
        // Logged before the throw, so a failing call still shows up in Calls.
        Log("StoreCursorState(" + std::to_string(kind) + ")");
        if (bThrowOnCursorStore) throw EInOutError("cursor store failed", 5);
    }
    void UpdateCaption(int kind, const std::string& fileName) override {
        Log("UpdateCaption(" + std::to_string(kind) + "," + fileName + ")");
    }
    bool SaveVoltmeterSettings(TCustomIniFile& ini) override {
        // Only an in-memory settings file can give its text; another kind leaves the string empty.
        // The text is taken before Writer runs, so it is there even when this save is told to fail
        // or throw.
        const auto* mem = dynamic_cast<const TMemIniFile*>(&ini);
        MeasuredTextAtVoltmeter = mem ? mem->ToBytes() : std::string();
        return Writer("Voltmeter.Save", ini.FileName());
    }
    void LoadVoltmeterSettings(const std::string& f) override {
        Log("Voltmeter.Load(" + Ext(f) + ")");
    }
    bool SaveGeneratorSettings(TCustomIniFile& ini) override {
        return Writer("Generator.Save", ini.FileName());
    }
    void LoadGeneratorSettings(const std::string& f) override {
        Log("Generator.Load(" + Ext(f) + ")");
    }
    bool WriteValuesWindow(int kind, TCustomIniFile& ini) override {
        // The kind is part of the log name: to make kind 1 fail, put "Values1.Write" in Failing,
        // without the extension.
        return Writer("Values" + std::to_string(kind) + ".Write", ini.FileName());
    }
    void ReadValuesWindow(int kind, const std::string& f) override {
        Log("Values" + std::to_string(kind) + ".Read(" + Ext(f) + ")");
    }
    bool SaveMemos(int kind, TCustomIniFile& ini) override {
        return Writer(std::string("Memos.Save ") + MemoSectionOf(kind).Prefix, ini.FileName());
    }
    void LoadMemos(int kind, const std::string& f) override {
        Log(std::string("Memos.Load ") + MemoSectionOf(kind).Prefix + "(" + Ext(f) + ")");
    }
    void ClearMemos(int kind) override { Log("Memos.Clear(" + std::to_string(kind) + ")"); }
    TForm* WindowOf(int) override { return nullptr; }
    void ShowReferenceButtons(int kind, const TBoundedArray<bool, 1, 4>& p) override {
        Log("ReferenceButtons(" + std::to_string(kind) + "," + Flags(p) + ")");
    }
    void ShowStatusNote(int kind, const std::string& text) override {
        Log("StatusNote(" + std::to_string(kind) + "," + text + ")");
    }
    void GiveReferencePresent(const TBoundedArray<bool, 1, 4>& p) override {
        Log("ReferencePresent(" + Flags(p) + ")");
    }
    void RedrawOpenWindows() override { Log("Redraw"); }
    TImportDisplays ImportDisplays() override { return {}; }
    bool RecorderRecording() override { return bRecording; }
    void PressRecorderStop() override { Log("Recorder.Stop"); }
    void EnableRecorderAutoDiskTimer() override { Log("Recorder.AutoDiskTimer"); }
    void StopRecorderAutoDiskTimer() override { Log("Recorder.AutoDiskTimerOff"); }

    // The calls whose names start with one of the prefixes.
    std::vector<std::string> CallsOf(const std::string& prefix) const {
        // The calls keep their order, and an empty prefix returns them all.
        std::vector<std::string> out;
        for (const std::string& c : Calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

private:
    // One digit for each of references 1 to 4, so 1 and 3 present reads "1010".
    static std::string Flags(const TBoundedArray<bool, 1, 4>& p) {
        std::string s;
        for (int n = 1; n <= 4; ++n)
            s += p[n] ? '1' : '0';
        return s;
    }
    void Log(std::string c) { Calls.push_back(std::move(c)); }
    bool Writer(const std::string& name, const std::string& f) {
        // The call is logged first, then Throwing is looked up before Failing, so a name in both
        // sets throws. The sets hold the bare name; only the log line carries the extension.
        Log(name + "(" + Ext(f) + ")");
        if (Throwing.count(name)) throw EIniFileException("cannot write " + f);
        return !Failing.count(name);
    }
};

} // namespace kardeno::test
