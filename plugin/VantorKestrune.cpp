/*
 * Sets up one plug-in instance. The constructor hands the product's fixed description to
 * PluginAdapterBase, defines the band gain parameters and the parameters listed before the editor,
 * then builds the editor, defines the rest, and finally lays out and attaches the editor.
 * BuildEditor stores the graphics object and hands the drawing surface to the base, and
 * LayOutAndAttachEditor reads both back, so it must run after BuildEditor. CreatePlugin builds
 * instances one at a time under a lock.
 */
#include "plugin/VantorKestrune.h"

#include "controls/EditorLayout.h"
#include "framework/ModuleInstance.h"
#include "graphics/IGraphics.h"
#include "graphics/ycairo_surface.h"

#include <iterator>
#include <mutex>

VantorKestrune::VantorKestrune(InstanceInfo info)
    : PluginAdapterBase(info, {.parameterCount = kNumParams,
                               .channelIOs = kChannelIOs,
                               .presetCount = kPresetCount,
                               .effectName = kEffectName,
                               .productName = kProductName,
                               .makerName = kMakerName,
                               .version = kPluginVersion,
                               .uniqueId = kUniqueId,
                               .makerId = kMakerId,
                               .latency = kLatencySamples,
                               .receivesMidi = kReceivesMidi,
                               .savesChunks = kSavesChunks,
                               .isInstrument = kIsInstrument,
                               .sideChain = kHasSideChain})
{
    // One gain parameter per band, defined at the index BandGainParam gives for that band.
    for (int band = 0; band < kBandCount; ++band)
    {
        DefineParameter(*Param(BandGainParam(band)), BandGainParam(band));
    }
    DefineParameters(kParamsDefinedBeforeEditor,
                     static_cast<int>(std::size(kParamsDefinedBeforeEditor)));
    BuildEditor();
    DefineParameters(kParamsDefinedAfterEditor,
                     static_cast<int>(std::size(kParamsDefinedAfterEditor)));
    // Needs the graphics object and surface that BuildEditor left; it also keeps the analyser, the
    // fader controls and their control indices for later use.
    LayOutAndAttachEditor();
    CapturePreset("-", 1);
    analyserDisabled = false;
    stateLoaded = false;
}

VantorKestrune::~VantorKestrune() = default;

void VantorKestrune::DefineParameters(const int* indices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        DefineParameter(*Param(indices[i]), indices[i]);
    }
}

// The editor object with its drawing surface (the base owns the surface from here on).
void VantorKestrune::BuildEditor()
{
    kestrune::EditorShell shell = kestrune::CreateEditorShell(this, ModuleInstance());
    graphics = shell.graphics;
    SetEditorSurface(std::move(shell.surface));
}

void VantorKestrune::LayOutAndAttachEditor()
{
    // The cast relies on the surface set in BuildEditor being a ycairo_surface.
    auto* surface = static_cast<ycairo_surface*>(EditorSurface());
    const kestrune::EditorControls controls = kestrune::LayOutEditor(this, *graphics, *surface);
    analyserDisplay = controls.analyser;
    bandFaders = controls.faders;
    analyserControlIndex = controls.analyserControlIndex;
    faderControlIndices = controls.faderControlIndices;
    AttachEditor(graphics);
}

VantorKestrune* CreatePlugin(VantorKestrune::InstanceInfo info)
{
    // A function-local static, so every call shares the one mutex and two constructors never run
    // at the same time.
    static std::mutex factoryLock;
    const std::lock_guard<std::mutex> lock(factoryLock);
    return new VantorKestrune(info);
}
