/*
 * Packs one model operation into a Job and runs it on the pool's threads. Each constructor fixes
 * the job type and fills the fields that type reads, and Execute switches on the type. CutModel
 * and CreateModel build a job, queue it and return the same shared object, on which the caller
 * waits; jobs built directly, such as conversions to arrays, go in through Add. Cut and ToArrays
 * write into objects the caller supplied, while Create leaves its result in the job's own model
 * pointer.
 */
#include "framework/threading/AsyncModelProcessor.h"

#include <charconv>
#include <chrono>
#include <mutex>

namespace Pelmo {

using Job = AsyncModelProcessor::Job;

Job::Job(std::string name, std::vector<Vector3> vertices, std::vector<Vector3> normals, std::vector<Vector4> tangents,
         std::vector<Vector2> uvs, std::vector<engine::Color32> colors,
         std::vector<Model::PrimitiveList> primitiveLists) :
    jobType_(JobType::Create),
    name_(std::move(name)), vertices_(std::move(vertices)), normals_(std::move(normals)),
    tangents_(std::move(tangents)), uvs_(std::move(uvs)), colors_(std::move(colors)),
    primitiveLists_(std::move(primitiveLists)) {}

// Copies the mesh data on the constructing thread, so Execute later reads the job's own arrays and
// not the engine object.
Job::Job(std::string name, const engine::Mesh& mesh) :
    jobType_(JobType::Create), name_(std::move(name)), vertices_(mesh.vertices()), normals_(mesh.normals()),
    tangents_(mesh.tangents()), uvs_(mesh.uv()), colors_(mesh.colors32()) {
    // Sub-mesh i becomes primitive list i, which keeps the order of the sub-meshes.
    for (int i = 0; i < mesh.subMeshCount(); ++i)
        primitiveLists_.emplace_back(Model::PrimitiveType::Triangles, mesh.GetTriangles(i));
}

Job::Job(std::shared_ptr<const Model> model, std::shared_ptr<std::vector<Vector3>> verticesOut,
         std::shared_ptr<std::vector<Vector3>> normalsOut, std::shared_ptr<std::vector<Vector4>> tangentsOut,
         std::shared_ptr<std::vector<Vector2>> uvsOut, std::shared_ptr<std::vector<engine::Color32>> colorsOut,
         std::shared_ptr<std::vector<Model::PrimitiveList>> primitiveListsOut) :
    jobType_(JobType::ToArrays),
    model_(std::move(model)), verticesOut_(std::move(verticesOut)), normalsOut_(std::move(normalsOut)),
    tangentsOut_(std::move(tangentsOut)), uvsOut_(std::move(uvsOut)), colorsOut_(std::move(colorsOut)),
    primitiveListsOut_(std::move(primitiveListsOut)) {}

// The shared pointers keep the source and both outputs alive while the job exists, even if the
// caller drops its own.
Job::Job(std::shared_ptr<const Model> model, std::shared_ptr<Model> frontOut, std::shared_ptr<Model> backOut,
         const engine::Plane& plane, float onPlaneTorrelance, int cutFacePrimitiveListIndex,
         const Vector2& cutFaceUvCenter, float cutFaceUvScale) :
    jobType_(JobType::Cut),
    model_(std::move(model)), frontOut_(std::move(frontOut)), backOut_(std::move(backOut)), plane_(plane),
    onPlaneTorrelance_(onPlaneTorrelance), cutFacePrimitiveListIndex_(cutFacePrimitiveListIndex),
    cutFaceUvCenter_(cutFaceUvCenter), cutFaceUvScale_(cutFaceUvScale) {}

// When a model call throws, the End line is skipped; the pool logs the exception and still marks
// the job complete, so completion alone does not prove success.
void Job::Execute() {
    const auto start = std::chrono::steady_clock::now();
    AsyncModelProcessor::WriteDiagnostic("AsyncModelProcessor.Job.Execute Begin");
    switch (jobType_) {
    case JobType::Cut: {
        // Held for the whole cut, so jobs on the same source model take turns.
        std::lock_guard lock(model_->SyncRoot());
        model_->Cut(*frontOut_, *backOut_, plane_, onPlaneTorrelance_, cutFacePrimitiveListIndex_, cutFaceUvCenter_,
                    cutFaceUvScale_);
        break;
    }
    case JobType::ToArrays: {
        std::lock_guard lock(model_->SyncRoot());
        // The optional lists go in as raw pointers, null when absent; the vertex and primitive
        // lists are dereferenced and must be given.
        model_->ToArrays(*verticesOut_, normalsOut_.get(), tangentsOut_.get(), uvsOut_.get(), colorsOut_.get(),
                         *primitiveListsOut_);
        break;
    }
    case JobType::Create:
        // The pointer is assigned without a lock, so other threads may call model() only after the
        // job is complete.
        model_ = std::make_shared<Model>(name_, vertices_, normals_, tangents_, uvs_, colors_, primitiveLists_);
        break;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char buf[32];
    // to_chars writes no terminator, so the text is built from the returned end. The shortest form
    // of a double takes at most 24 characters, which fits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ms);
    AsyncModelProcessor::WriteDiagnostic("AsyncModelProcessor.Job.Execute End t=" + std::string(buf, end) + " ms");
}

std::shared_ptr<Job> AsyncModelProcessor::CutModel(std::shared_ptr<const Model> model, std::shared_ptr<Model> frontOut,
                                                   std::shared_ptr<Model> backOut, const engine::Plane& plane,
                                                   float onPlaneTorrelance, int cutFacePrimitiveListIndex,
                                                   const Vector2& cutFaceUvCenter, float cutFaceUvScale) {
    WriteDiagnostic("AsyncModelProcessor CutModel");
    auto job = std::make_shared<Job>(std::move(model), std::move(frontOut), std::move(backOut), plane,
                                     onPlaneTorrelance, cutFacePrimitiveListIndex, cutFaceUvCenter, cutFaceUvScale);
    // The pool gets its own reference to the job. Where worker threads are unavailable, Add runs
    // the job before returning, so it may already be complete here.
    threadPool_.Add(job);
    return job;
}

std::shared_ptr<Job> AsyncModelProcessor::CreateModel(std::string name, std::vector<Vector3> vertices,
                                                      std::vector<Vector3> normals, std::vector<Vector4> tangents,
                                                      std::vector<Vector2> uvs, std::vector<engine::Color32> colors,
                                                      std::vector<Model::PrimitiveList> primitiveLists) {
    auto job = std::make_shared<Job>(std::move(name), std::move(vertices), std::move(normals), std::move(tangents),
                                     std::move(uvs), std::move(colors), std::move(primitiveLists));
    // The caller's route to the new model is model() on the returned job, once Wait() is over.
    threadPool_.Add(job);
    return job;
}

} // namespace Pelmo
