// The recorder window headless: fake launcher services, a driver whose
// streaming loop is a script, an auto-saving dialog that counts its saves,
// trace buffers that are never shown and the launcher's handling of the
// finished and removed messages.
#pragma once

#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/accesspath.h"
#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/recorder/trans.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "platform/portaccess.h"
#include "trans_sink.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace kardeno::test {

// The streaming loop is whatever the test says.
class TScriptedPath : public TNullAccessPath {
public:
    using TNullAccessPath::TNullAccessPath;
    std::function<void()> Script;
    int Records = 0;
    void RecordTransient() override {
        ++Records;
        if (Script) Script();
    }
};

class TCountingAutoDisk : public TAutoDiskDlg {
public:
    using TAutoDiskDlg::TAutoDiskDlg;
    int Saves = 0;
    bool bRearm = false;
    void SaveTransientRecord() override {
        ++Saves;
        if (bRearm && Trans) Trans->AutoDiskTimer->SetEnabled(true);
    }
};

class TSinkTrans : public TTrans {
public:
    using TTrans::TTrans;
    TTransTestSink Sink;
    bool bThrowOnDraw = false;
    class TThrowingSink : public TTransTestSink {
    public:
        void DrawTrace(int) override { throw std::runtime_error("draw"); }
    } Throwing;

protected:
    TTraceSink& Traces() override {
        if (bThrowOnDraw) return Throwing;
        return Sink;
    }
};

class RecorderFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TKX520>(nullptr);
        Kx->bInstrumentFound = true;
        Kx->nChannels = 2;
        auto path = std::make_unique<TScriptedPath>(*Kx);
        Path = path.get();
        Kx->InstallAccessPath(std::move(path));
        Services.Hardware = Kx.get();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutText(*Services.Texts, true, 26707, "Gap|Samples were skipped");
        Launcher = AllocateHWnd([this](TMessage& m) { LauncherMessage(m); });
        AutoDisk = Create<TCountingAutoDisk>(nullptr);
        AutoDiskDlg = AutoDisk;
    }
    void TearDown() override {
        if (W) W->Free();
        W = nullptr;
        if (AutoDiskDlg == AutoDisk) AutoDiskDlg = nullptr;
        if (AutoDisk) AutoDisk->Free();
        DeallocateHWnd(Launcher);
        Services.Hardware = nullptr;
        Kx.reset();
        DialogFixture::TearDown();
    }

    TSinkTrans* Make() {
        W = Create<TSinkTrans>(nullptr);
        W->Sink.W = 502;
        W->Sink.H = 258;
        return W;
    }

    // What the launcher does with the driver's messages.
    void LauncherMessage(TMessage& m) {
        if (m.Msg == WM_TRANSIENTFINISHED && W) W->RecordStopped(m);
        if (m.Msg == WM_INSTRUMENTREMOVED && Services.bTransientRecording) {
            Kx->bStopTransientRecord = true;
            TMessage stopped{WM_TRANSIENTFINISHED, 0, 0, 0};
            if (W) W->RecordStopped(stopped);
        }
        if (m.Msg == WM_USER + 100 && W) W->StartButtonClick(W); // a queued Space
    }

    // A streaming loop as the driver runs it: samples stored one by one,
    // an update after each, messages processed between polls; at the end
    // the measurement is reported and the finished message posted.
    void StreamSamples(int count, const std::function<void(int)>& each = {}) {
        Kx->bStopTransientRecord = false;
        for (int i = 0; i < count && !Kx->bStopTransientRecord; ++i) {
            int32_t index = TKX520::lTransientExtra + i;
            Kx->ChannelData[1][index] = static_cast<uint16_t>(32767 + i);
            Kx->ChannelData[2][index] = static_cast<uint16_t>(32767 - i);
            Kx->lTransientIndex = index;
            if (each) each(i);
            W->TransientUpdate();
            Application.ProcessMessages();
        }
        if (W->bRecording) W->MeasurementReady();
        PostMessage(Launcher, WM_TRANSIENTFINISHED);
    }

    // Runs the start as the button would and delivers the finished message.
    void RunRecord() {
        W->StartButtonClick(W);
        Application.ProcessMessages();
    }

    TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Kx;
    TScriptedPath* Path = nullptr;
    TCountingAutoDisk* AutoDisk = nullptr;
    TSinkTrans* W = nullptr;
    HWND Launcher = 0;
};

} // namespace kardeno::test
