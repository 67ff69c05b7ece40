/*
 * Drives an AAX plug-in module from the host's side. Module::Load opens the shared library,
 * resolves its six ACF entry points, starts the module and keeps the collection it registers. The
 * destructor shuts the module down and closes the library only if the module agrees. Instance runs
 * the first process procedure of one component, creates the effect-parameters object through the
 * module's factory, and wires its own Controller, Automation and Transport to it. Initialize must
 * come before Render, because PreparePrivateData points the render context's field slots at the
 * instance's channel-pointer vectors, frame count, transport and private blocks. Chunks travel as
 * records that MakeChunkRecord lays out in max_align_t storage.
 */
#include "aax/host/AaxHost.h"

#include "aax/host/ModuleLibrary.h"

#include <algorithm>
#include <cstring>

namespace kestrune
{

namespace
{
// Casts the address ModuleEntryPoint finds to the entry point's own function type. The argument
// byte count is passed through because the platform lookup may decorate the name with it.
template <typename Proc> Proc Resolve(void* handle, const char* name, int argumentBytes)
{
    return reinterpret_cast<Proc>(ModuleEntryPoint(handle, name, argumentBytes));
}
} // namespace

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error)
{
    // The module is owned from the start, so every early return below runs ~Module. That
    // destructor skips shutdown or closing whenever the handle or entry point it needs is still
    // null.
    std::unique_ptr<Module> module(new Module);
    std::string reason;
    module->handle_ = OpenModuleLibrary(path, &reason);
    if (module->handle_ == nullptr)
    {
        *error = "cannot load " + path + ": " + reason;
        return nullptr;
    }
    void* library = module->handle_;
    auto startup = Resolve<ACFStartupProc>(library, "ACFStartup", 4);
    auto registerPlugin = Resolve<ACFRegisterPluginProc>(library, "ACFRegisterPlugin", 8);
    module->getClassFactory_ = Resolve<ACFGetClassFactoryProc>(library, "ACFGetClassFactory", 16);
    module->canUnloadNow_ = Resolve<ACFCanUnloadNowProc>(library, "ACFCanUnloadNow", 4);
    module->shutdown_ = Resolve<ACFShutdownProc>(library, "ACFShutdown", 4);
    module->getSdkVersion_ = Resolve<ACFGetSDKVersionProc>(library, "ACFGetSDKVersion", 4);
    // All six entry points must be present; one missing name fails the whole load.
    if (startup == nullptr || registerPlugin == nullptr || module->getClassFactory_ == nullptr ||
        module->canUnloadNow_ == nullptr || module->shutdown_ == nullptr ||
        module->getSdkVersion_ == nullptr)
    {
        *error = path + " lacks an AAX component entry point";
        return nullptr;
    }
    // ACFStartup gets no host pointer, and any answer other than ACF_OK ends the load.
    if (const AAX_Result result = startup(nullptr); result != ACF_OK)
    {
        *error = "ACFStartup failed: " + std::to_string(result);
        return nullptr;
    }
    AAX_ICollection* collection = nullptr;
    const AAX_Result result = registerPlugin(nullptr, &collection);
    // The collection is owned before the result is checked, so it is released even when
    // registration is rejected.
    module->collection_.reset(collection);
    // At least one effect is required because EffectId and Effect read the first entry without
    // checking.
    if (result != AAX_SUCCESS || collection == nullptr || collection->Record() == nullptr ||
        collection->Record()->effects.empty())
    {
        *error = "ACFRegisterPlugin failed: " + std::to_string(result);
        return nullptr;
    }
    return module;
}

Module::~Module()
{
    // The collection is destroyed first, while the module is still started and its library still
    // mapped.
    collection_.reset();
    if (handle_ == nullptr)
    {
        return;
    }
    if (shutdown_ != nullptr)
    {
        shutdown_(nullptr);
    }
    // After shutdown the library is closed only when ACFCanUnloadNow answers ACF_OK; otherwise it
    // stays mapped.
    if (canUnloadNow_ != nullptr && canUnloadNow_(nullptr) == ACF_OK)
    {
        CloseModuleLibrary(handle_);
    }
}

// Looks only at the first process procedure of each component and skips components without one.
// The first match in registration order wins, so two components with the same input channel count
// never reach the second.
const AAX_SComponentRecord* Module::ComponentForChannels(int channels) const
{
    for (const AAX_SComponentRecord& component : Effect().components)
    {
        if (component.processProcs.empty())
        {
            continue;
        }
        const auto format = static_cast<AAX_EStemFormat>(
            PropertyValue(component.processProcs.front(), AAX_eProperty_InputStemFormat, 0));
        if (AAX_StemChannelCount(format) == channels)
        {
            return &component;
        }
    }
    return nullptr;
}

// Asks the class factory for the first effect's create procedure. The factory's status is not
// read, so a refusal shows only as a null result, because `factory` starts null.
AAX_CreateEffectParametersProc Module::ParametersFactory() const
{
    AAX_ProcPtr factory = nullptr;
    getClassFactory_(nullptr, EffectId().c_str(), AAX_eProcPtrID_Create_EffectParameters, &factory);
    return reinterpret_cast<AAX_CreateEffectParametersProc>(factory);
}

// Same lookup as ParametersFactory, for the editor's create procedure.
AAX_CreateEffectGUIProc Module::GuiFactory() const
{
    AAX_ProcPtr factory = nullptr;
    getClassFactory_(nullptr, EffectId().c_str(), AAX_eProcPtrID_Create_EffectGUI, &factory);
    return reinterpret_cast<AAX_CreateEffectGUIProc>(factory);
}

AAX_Result Module::CanUnloadNow() const
{
    return canUnloadNow_(nullptr);
}

// Zero when the module writes no version; PrintDescription prints the high and low 32 bits
// separately.
uint64_t Module::SdkVersion() const
{
    uint64_t version = 0;
    getSdkVersion_(&version);
    return version;
}

void* Module::Symbol(const char* name) const
{
    return ModuleSymbol(handle_, name);
}

// The first property with a matching id wins, so a later duplicate is never seen.
int32_t PropertyValue(const AAX_SProcessProc& proc, AAX_EProperty id, int32_t fallback)
{
    for (const AAX_SProperty& property : proc.properties)
    {
        if (property.id == id)
        {
            return property.value;
        }
    }
    return fallback;
}

AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* format) const
{
    *format = input_;
    return AAX_SUCCESS;
}

AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* format) const
{
    *format = output_;
    return AAX_SUCCESS;
}

AAX_Result Controller::GetSampleRate(float* sampleRateHz) const
{
    *sampleRateHz = sampleRateHz_;
    return AAX_SUCCESS;
}

AAX_Result Controller::SetSignalLatency(int32_t samples)
{
    // Latency is only stored for Latency() to report; nothing here delays audio by it.
    latency_ = samples;
    return AAX_SUCCESS;
}

AAX_Result Automation::PostSetValueRequest(const char* identifier, double normalized)
{
    // The identifier is copied into the event's string, so the caller's pointer need not outlive
    // the call.
    events_.push_back({Event::Kind::SetValue, identifier, normalized});
    // A value request loops straight back to the effect as a host update; without a connected
    // effect it is only recorded.
    return effect_ != nullptr ? effect_->HostUpdatesParameter(identifier, normalized) : AAX_SUCCESS;
}

AAX_Result Automation::PostTouchRequest(const char* identifier)
{
    events_.push_back({Event::Kind::Touch, identifier, 0.0});
    return AAX_SUCCESS;
}

AAX_Result Automation::PostReleaseRequest(const char* identifier)
{
    events_.push_back({Event::Kind::Release, identifier, 0.0});
    return AAX_SUCCESS;
}

// The location is the sum of the frames that Render passed to Advance, for example 1024 after two
// 512-frame blocks.
AAX_Result Transport::GetCurrentNativeSampleLocation(int64_t* samples) const
{
    *samples = samplePosition_;
    return AAX_SUCCESS;
}

// Fixed answers: this transport reports 120 BPM, 4/4, tick zero, stopped and not looping.
AAX_Result Transport::GetCurrentTempo(double* beatsPerMinute) const
{
    *beatsPerMinute = 120.0;
    return AAX_SUCCESS;
}

AAX_Result Transport::GetCurrentMeter(int32_t* numerator, int32_t* denominator) const
{
    *numerator = 4;
    *denominator = 4;
    return AAX_SUCCESS;
}

AAX_Result Transport::GetCurrentTickPosition(int64_t* ticks) const
{
    *ticks = 0;
    return AAX_SUCCESS;
}

AAX_Result Transport::IsTransportPlaying(bool* playing) const
{
    *playing = false;
    return AAX_SUCCESS;
}

AAX_Result Transport::GetCurrentLoopPosition(bool* looping, int64_t* startTicks,
                                             int64_t* endTicks) const
{
    *looping = false;
    *startTicks = 0;
    *endTicks = 0;
    return AAX_SUCCESS;
}

AAX_Result ViewContainer::GetModifiers(uint32_t* modifiers) const
{
    *modifiers = 0;
    return AAX_SUCCESS;
}

AAX_Result ViewContainer::HandleParameterMouseDown(const char* /*identifier*/,
                                                   uint32_t /*modifiers*/)
{
    return 1; // not consumed: the editor handles its own clicks
}

namespace
{
// Unlike ComponentForChannels, which falls back to 0, this falls back to AAX_eStemFormat_None,
// both for a component without procedures and for a missing property.
AAX_EStemFormat ComponentStem(const AAX_SComponentRecord& component, AAX_EProperty id)
{
    if (component.processProcs.empty())
    {
        return AAX_eStemFormat_None;
    }
    return static_cast<AAX_EStemFormat>(PropertyValue(component.processProcs.front(), id,
                                                      static_cast<int32_t>(AAX_eStemFormat_None)));
}
} // namespace

// The controller reports the component's own input and output stem formats, and the channel counts
// below are derived from the same formats.
Instance::Instance(const Module& module, const AAX_SComponentRecord& component, float sampleRateHz)
    : controller_(ComponentStem(component, AAX_eProperty_InputStemFormat),
                  ComponentStem(component, AAX_eProperty_OutputStemFormat), sampleRateHz),
      component_(component)
{
    inputChannels_ = AAX_StemChannelCount(ComponentStem(component, AAX_eProperty_InputStemFormat));
    outputChannels_ =
        AAX_StemChannelCount(ComponentStem(component, AAX_eProperty_OutputStemFormat));
    if (!component.processProcs.empty())
    {
        // Only the first procedure is ever run. processProc_ stays null when the component has
        // none, and Render calls it without a check.
        processProc_ = component.processProcs.front().proc;
    }
    // A missing factory or a null create result leaves effect_ null. Effect() then reports null,
    // and Initialize answers AAX_ERROR_NULL_OBJECT.
    if (AAX_CreateEffectParametersProc factory = module.ParametersFactory())
    {
        effect_.reset(factory());
    }
    // Connecting the automation makes the effect's own value requests come back to it as host
    // updates.
    automation_.Connect(effect_.get());
}

Instance::~Instance()
{
    // Members are destroyed in reverse declaration order, so effect_ goes before the controller,
    // automation and transport it was handed pointers to.
    if (effect_ != nullptr)
    {
        effect_->Uninitialize();
    }
}

AAX_Result Instance::Initialize()
{
    if (effect_ == nullptr)
    {
        return AAX_ERROR_NULL_OBJECT;
    }
    // The private data is prepared even when the effect's Initialize fails; that result is
    // returned afterwards.
    const AAX_Result result = effect_->Initialize(&controller_, &automation_);
    PreparePrivateData();
    return result;
}

void Instance::PreparePrivateData()
{
    // At least one slot is kept per direction, so a component with no inputs still gets a real
    // buffer address, holding a single null pointer.
    inputPointers_.assign(static_cast<size_t>(std::max(inputChannels_, 1)), nullptr);
    outputPointers_.assign(static_cast<size_t>(std::max(outputChannels_, 1)), nullptr);
    // Each field writes the slot at its own index; a repeated index keeps the last field's value.
    for (const AAX_SField& field : component_.fields)
    {
        void*& slot = context_.fields[field.index];
        switch (field.kind)
        {
        case AAX_EFieldKind::AudioIn:
            // The slot holds the vector's buffer address. That address stays valid because Render
            // only overwrites elements and never resizes the vector.
            slot = inputPointers_.data();
            break;
        case AAX_EFieldKind::AudioOut:
            slot = outputPointers_.data();
            break;
        case AAX_EFieldKind::BufferLength:
            slot = &frames_;
            break;
        case AAX_EFieldKind::Node:
            // Only a transport node gets an object; a node of any other kind sees null.
            slot = field.nodeKind == AAX_eNodeKind_Transport
                       ? static_cast<AAX_ITransport*>(&transport_)
                       : nullptr;
            break;
        case AAX_EFieldKind::PrivateData:
        {
            // Rounds the size up to whole max_align_t words. With a 16-byte max_align_t, 20 bytes
            // become 2 words (32 bytes). A size of 0 gives 0 words, raised to 1 so the block still
            // exists.
            const size_t words =
                (field.size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
            // Each block is a separate allocation, so its address stays valid when privateBlocks_
            // itself grows.
            privateBlocks_.push_back(
                std::make_unique<std::max_align_t[]>(std::max<size_t>(words, 1)));
            slot = privateBlocks_.back().get();
            // The effect is told the requested size, not the rounded-up allocation.
            effect_->ProvidePrivateData(field.index, slot, field.size);
            break;
        }
        }
    }
}

void Instance::Render(float* const* inputs, float* const* outputs, int frames)
{
    // Copies exactly as many pointers as the configuration has channels, so the caller must pass
    // at least that many.
    std::copy_n(inputs, inputChannels_, inputPointers_.begin());
    std::copy_n(outputs, outputChannels_, outputPointers_.begin());
    frames_ = frames;
    // The procedure takes a begin/end range of context pointers; here the range holds the one
    // context.
    AAX_SRenderContext* contexts[] = {&context_};
    processProc_(contexts, contexts + 1);
    // The transport advances after the procedure, so the procedure sees the location of the
    // block's first frame.
    transport_.Advance(frames);
}

void Instance::AnnounceAllParameters()
{
    // Announces in index order with each parameter's own current value. This needs a created
    // effect.
    for (int32_t i = 0; i < effect_->GetNumberOfParameters(); ++i)
    {
        AAX_IParameter* parameter = effect_->GetParameterAt(i);
        effect_->HostUpdatesParameter(parameter->Identifier(), parameter->GetNormalizedValue());
    }
}

AAX_Result Instance::SetParameter(const char* identifier, double normalized)
{
    return effect_->HostUpdatesParameter(identifier, normalized);
}

// Compares display names exactly and skips null entries; the first match in index order wins.
AAX_IParameter* Instance::FindParameterByName(const std::string& name) const
{
    for (int32_t i = 0; i < effect_->GetNumberOfParameters(); ++i)
    {
        AAX_IParameter* parameter = effect_->GetParameterAt(i);
        if (parameter != nullptr && name == parameter->Name())
        {
            return parameter;
        }
    }
    return nullptr;
}

// The record's capacity is the larger of `capacity` and the data size. A capacity of 0 with 10
// data bytes gives 10; a capacity of 100 with no data gives 100 zero bytes. The storage is whole
// max_align_t words, so the record header is aligned.
std::vector<std::max_align_t> MakeChunkRecord(AAX_CTypeID chunkId, const std::vector<char>& data,
                                              int32_t capacity)
{
    const int32_t size = std::max(capacity, static_cast<int32_t>(data.size()));
    const size_t bytes = AAX_ChunkRecordBytes(size);
    std::vector<std::max_align_t> storage((bytes + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
    // Zeroing covers the header, the unused capacity and the tail padding of the last word.
    std::memset(static_cast<void*>(storage.data()), 0, storage.size() * sizeof(std::max_align_t));
    AAX_SPlugInChunk* chunk = ChunkRecord(storage);
    chunk->fChunkID = chunkId;
    // fSize holds the capacity, which can exceed the copied data.
    chunk->fSize = size;
    if (!data.empty())
    {
        std::memcpy(AAX_ChunkData(chunk), data.data(), data.size());
    }
    return storage;
}

// Only chunk index 0 is used. *result keeps the first result that is not AAX_SUCCESS, and the
// returned data is empty on any failure.
std::vector<char> Instance::TakeChunk(AAX_Result* result)
{
    AAX_CTypeID chunkId = 0;
    uint32_t size = 0;
    *result = effect_->ChunkIdAt(0, &chunkId);
    if (*result != AAX_SUCCESS || (*result = effect_->ChunkSize(chunkId, &size)) != AAX_SUCCESS)
    {
        return {};
    }
    // The record offers exactly the size ChunkSize reported, zero-filled for FillChunk to write
    // into.
    auto storage = MakeChunkRecord(chunkId, {}, static_cast<int32_t>(size));
    AAX_SPlugInChunk* chunk = ChunkRecord(storage);
    if ((*result = effect_->FillChunk(chunkId, chunk)) != AAX_SUCCESS)
    {
        return {};
    }
    const char* data = AAX_ChunkData(chunk);
    // Copies as many bytes as fSize says after FillChunk; a negative size yields no bytes.
    return std::vector<char>(data, data + std::max(chunk->fSize, 0));
}

AAX_Result Instance::ApplyChunk(const std::vector<char>& data)
{
    AAX_CTypeID chunkId = 0;
    // The id comes from ChunkIdAt(0) without checking its result; it stays 0 if nothing is
    // written.
    effect_->ChunkIdAt(0, &chunkId);
    auto storage = MakeChunkRecord(chunkId, data, static_cast<int32_t>(data.size()));
    return effect_->ApplyChunk(chunkId, ChunkRecord(storage));
}

AAX_Result Instance::CompareChunk(const std::vector<char>& data, bool* equal)
{
    AAX_CTypeID chunkId = 0;
    effect_->ChunkIdAt(0, &chunkId);
    // The record is sized exactly to the data, as in ApplyChunk.
    auto storage = MakeChunkRecord(chunkId, data, static_cast<int32_t>(data.size()));
    return effect_->CompareChunk(ChunkRecord(storage), equal);
}

} // namespace kestrune
