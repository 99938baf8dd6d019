// The system sound service: ALSA playback devices (one entry per playback
// device of a card with a name), ALSA sequencer ports for MIDI (hardware
// ports report kMidiPort, all others kMidiSoftwareSynth), and the console
// speaker.
#include "platform/sound.h"

#include "platform/sysutils.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace kardeno {

namespace {

// Plays sound through ALSA: a WAV file looped on one PCM device, MIDI messages sent to sequencer
// ports, and the speaker through TConsoleSpeaker. Devices and ports are listed afresh on each
// call, and an index given to a play or open counts into that fresh list. A play ends the old
// loop, checks and decodes the file, opens the PCM and hands both to TWaveLoop, whose thread
// writes until the object is destroyed. MIDI opens its sequencer client on first use; opening a
// port subscribes to it and yields a handle, which later messages and the close look up.
struct TPcmDevice {
    std::string Name; // card name: device name
    std::string Id;   // "plughw:card,device"
};

std::vector<TPcmDevice> ListPcmDevices() {
    std::vector<TPcmDevice> devices;
    // ALSA takes -1 as "before the first card" and sets card back to -1 after the last one, which
    // ends the loop.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        char* cardName = nullptr;
        if (snd_card_get_name(card, &cardName) != 0 || !cardName) continue;
        const std::string cardText = cardName;
        // ALSA allocates the name for the caller, so it is copied into cardText first and then
        // freed with free.
        free(cardName);
        if (cardText.empty()) continue;
        snd_ctl_t* ctl = nullptr;
        const std::string hw = "hw:" + std::to_string(card);
        if (snd_ctl_open(&ctl, hw.c_str(), 0) != 0) continue;
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_malloc(&info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, static_cast<unsigned>(device));
            // The device, subdevice and stream set here choose what snd_pcm_info asks about; a
            // device that only captures fails the query and gets no entry.
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
            if (snd_ctl_pcm_info(ctl, info) != 0) continue; // no playback
            const char* name = snd_pcm_info_get_name(info);
            // Device 0 of card 1 becomes "plughw:1,0". The plug layer converts rate, channels and
            // format, so a file need not match what the hardware takes.
            devices.push_back({cardText + ": " + (name ? name : ""),
                               "plughw:" + std::to_string(card) + "," + std::to_string(device)});
        }
        snd_pcm_info_free(info);
        snd_ctl_close(ctl);
    }
    return devices;
}

// Loops samples on an opened PCM until stopped. The thread owns the PCM and
// its copy of the samples.
class TWaveLoop {
public:
    // Takes over pcm. The thread starts in the body, when every member, FStop included, is already
    // constructed.
    TWaveLoop(snd_pcm_t* pcm, TWavSound sound) : FPcm(pcm), FSound(std::move(sound)) {
        FThread = std::thread([this] { Run(); });
    }
    // The order matters: the thread must have left snd_pcm_writei before the PCM is closed. The
    // join waits for the write in progress; the drop then discards queued sound instead of playing
    // it out.
    ~TWaveLoop() {
        FStop = true;
        FThread.join();
        snd_pcm_drop(FPcm);
        snd_pcm_close(FPcm);
    }

private:
    void Run() {
        const size_t channels = static_cast<size_t>(FSound.Channels);
        // Run needs at least one channel and one whole frame, or the divisions here and below
        // would be by zero; DecodeWav16 refuses files without them.
        const size_t frames = FSound.Samples.size() / channels;
        // Chunks of about 20 ms keep a stop prompt.
        const size_t chunk = std::max<size_t>(1, static_cast<size_t>(FSound.SampleRate) / 50);
        size_t at = 0;
        while (!FStop) {
            // The last chunk is cut at the end of the samples. At 44,100 Hz a chunk is 882 frames,
            // so a sound of 1,000 frames goes out as 882 and 118, and then starts again at 0.
            const size_t n = std::min(chunk, frames - at);
            const snd_pcm_sframes_t written =
                snd_pcm_writei(FPcm, &FSound.Samples[at * channels], n);
            if (written < 0) {
                // An underrun or a suspend is recovered and the same frames are written again. Any
                // other error ends the thread in silence; the PCM stays open until the destructor
                // closes it.
                if (snd_pcm_recover(FPcm, static_cast<int>(written), 1) < 0) return;
                continue;
            }
            // Advances by what ALSA took, which may be less than n, and wraps to the start at the
            // end.
            at = (at + static_cast<size_t>(written)) % frames;
        }
    }

    snd_pcm_t* FPcm;
    TWavSound FSound;
    // Atomic, since the destroying thread sets it while the playback thread reads it.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// ALSA reports on stderr by default; a machine without sound devices is
// normal here, and every failure is answered through the results.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class TSystemSoundService : public TSoundService {
public:
    // The handler is one setting for the whole ALSA library in this process, not for this object.
    TSystemSoundService() { snd_lib_error_set_handler(QuietAlsa); }
    ~TSystemSoundService() override {
        FLoop.reset();
        if (FSeq) snd_seq_close(FSeq);
    }

    std::vector<TWaveOutputInfo> WaveOutputs() override {
        std::vector<TWaveOutputInfo> outputs;
        // PlayWaveLooping takes its index from the same listing, so entries must not be filtered
        // or reordered here.
        for (const TPcmDevice& d : ListPcmDevices())
            outputs.push_back({d.Name, false});
        return outputs;
    }

    bool PlayWaveLooping(int device, const std::string& fileName) override {
        // The old loop ends before anything can fail, so a failed play leaves silence, and the
        // device is released before it may be opened again.
        FLoop.reset();
        const std::vector<TPcmDevice> devices = ListPcmDevices();
        if (device < 0 || device >= static_cast<int>(devices.size())) return false;
        TWavSound sound;
        try {
            // A tone file is a few hundred kilobytes; refuse what no tone is.
            constexpr int64_t kLargest = 64 << 20;
            FILE* probe = std::fopen(fileName.c_str(), "rb");
            if (!probe) return false;
            std::fseek(probe, 0, SEEK_END);
            const long size = std::ftell(probe);
            std::fclose(probe);
            // The size is checked before the file is loaded; ftell reports failure as -1.
            if (size < 0 || size > kLargest) return false;
            if (!DecodeWav16(ReadFileBytes(fileName), sound)) return false;
        } catch (const std::exception&) {
            return false;
        }
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, devices[static_cast<size_t>(device)].Id.c_str(),
                         SND_PCM_STREAM_PLAYBACK, 0) != 0)
            return false;
        // The 1 lets ALSA resample in software, and 100000 is the wanted latency in microseconds,
        // a tenth of a second.
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(sound.Channels),
                               static_cast<unsigned>(sound.SampleRate), 1, 100000) != 0) {
            // No TWaveLoop owns the PCM yet, so it is closed here.
            snd_pcm_close(pcm);
            return false;
        }
        FLoop = std::make_unique<TWaveLoop>(pcm, std::move(sound));
        return true;
    }

    void StopWave() override { FLoop.reset(); }

    std::vector<TMidiOutputInfo> MidiOutputs() override {
        std::vector<TMidiOutputInfo> outputs;
        for (const TPort& p : ListPorts())
            outputs.push_back({p.Name, p.Hardware ? kMidiPort : kMidiSoftwareSynth});
        return outputs;
    }

    uintptr_t OpenMidiOutput(int device) override {
        const std::vector<TPort> ports = ListPorts();
        // Without a sequencer the list is empty and every index is refused, so past this line FSeq
        // and FPort are valid.
        if (device < 0 || device >= static_cast<int>(ports.size())) return 0;
        const TPort& p = ports[static_cast<size_t>(device)];
        if (snd_seq_connect_to(FSeq, FPort, p.Client, p.Port) != 0) return 0;
        // Handles count up from 1: 0 stays free to mean failure, and a closed handle is not given
        // out again.
        const uintptr_t handle = ++FLastHandle;
        FOpen[handle] = {p.Client, p.Port};
        return handle;
    }

    void CloseMidiOutput(uintptr_t handle) override {
        auto it = FOpen.find(handle);
        if (it == FOpen.end()) return;
        snd_seq_disconnect_to(FSeq, FPort, it->second.first, it->second.second);
        FOpen.erase(it);
    }

    // Unpacks the word and sends it at once. For example 0x643C95 is a note-on (0x90) on channel 5
    // with note 0x3C = 60 and velocity 0x64 = 100.
    bool MidiShortMessage(uintptr_t handle, uint32_t message) override {
        auto it = FOpen.find(handle);
        if (it == FOpen.end()) return false;
        const uint8_t status = message & 0xFF;
        const uint8_t channel = status & 0x0F;
        const uint8_t data1 = (message >> 8) & 0x7F;
        const uint8_t data2 = (message >> 16) & 0x7F;
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        switch (status & 0xF0) {
        case 0x90:
            snd_seq_ev_set_noteon(&ev, channel, data1, data2);
            break;
        case 0x80:
            snd_seq_ev_set_noteoff(&ev, channel, data1, data2);
            break;
        case 0xC0:
            snd_seq_ev_set_pgmchange(&ev, channel, data1);
            break;
        default:
            return false;
        }
        snd_seq_ev_set_source(&ev, FPort);
        // The event is addressed to this handle's port alone, not to all subscribers of FPort, so
        // several open outputs stay separate. Direct delivery skips the queues.
        snd_seq_ev_set_dest(&ev, it->second.first, it->second.second);
        snd_seq_ev_set_direct(&ev);
        return snd_seq_event_output_direct(FSeq, &ev) >= 0;
    }

    bool SpeakerAvailable() override { return FSpeaker.Available(); }
    void SpeakerTone(uint32_t divisor) override { FSpeaker.Tone(divisor); }

private:
    struct TPort {
        std::string Name;
        int Client = 0, Port = 0;
        bool Hardware = false;
    };

    // Our sequencer client and its one output port, made on first use.
    bool OpenSequencer() {
        if (FSeq) return true;
        // A failed open is remembered and not tried again during the life of this service.
        if (FSeqFailed) return false;
        if (snd_seq_open(&FSeq, "default", SND_SEQ_OPEN_OUTPUT, 0) != 0) {
            FSeq = nullptr;
            FSeqFailed = true;
            return false;
        }
        snd_seq_set_client_name(FSeq, "Kardeno");
        // The read capabilities let FPort be the source of the subscriptions OpenMidiOutput makes.
        FPort = snd_seq_create_simple_port(
            FSeq, "Alarm tones", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (FPort < 0) {
            snd_seq_close(FSeq);
            FSeq = nullptr;
            FSeqFailed = true;
            return false;
        }
        return true;
    }

    // The ports another client lets us write to, in client and port order.
    std::vector<TPort> ListPorts() {
        std::vector<TPort> ports;
        if (!OpenSequencer()) return ports;
        const int self = snd_seq_client_id(FSeq);
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_malloc(&client);
        snd_seq_port_info_malloc(&port);
        // As with cards, -1 makes the next query return the first client; the port is reset the
        // same way for each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(FSeq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(FSeq, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                const unsigned wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                // Both write capabilities are needed, as OpenMidiOutput makes a subscription to
                // the port; ports marked as not for export are left out.
                if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
                const char* name = snd_seq_port_info_get_name(port);
                ports.push_back(
                    {name ? name : "", id, snd_seq_port_info_get_port(port),
                     (snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_HARDWARE) != 0});
            }
        }
        snd_seq_port_info_free(port);
        snd_seq_client_info_free(client);
        return ports;
    }

    std::unique_ptr<TWaveLoop> FLoop;
    snd_seq_t* FSeq = nullptr;
    bool FSeqFailed = false;
    int FPort = -1;
    uintptr_t FLastHandle = 0;
    // Open handles, each with the client and port it is connected to.
    std::map<uintptr_t, std::pair<int, int>> FOpen;
    TConsoleSpeaker FSpeaker;
};

} // namespace

std::unique_ptr<TSoundService> CreateSystemSoundService() {
    return std::make_unique<TSystemSoundService>();
}

} // namespace kardeno
