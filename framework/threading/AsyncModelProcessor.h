// Model jobs on the worker pool: build a model from arrays, convert a model to arrays, or cut a model.
// The caller keeps the models and lists; until the job is complete it neither reads the outputs nor
// changes the source, then Wait() hands everything back.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "framework/mesh/Model.h"
#include "framework/threading/ThreadPool.h"

namespace Pelmo {

class AsyncModelProcessor {
public:
    class Job : public ThreadPool::Job {
    public:
        enum class JobType { Create = 0, ToArrays = 1, Cut = 2 };

        // Create from arrays.
        Job(std::string name, std::vector<Vector3> vertices, std::vector<Vector3> normals,
            std::vector<Vector4> tangents, std::vector<Vector2> uvs, std::vector<engine::Color32> colors,
            std::vector<Model::PrimitiveList> primitiveLists);
        // Create from an engine mesh: its arrays and one Triangles list per sub-mesh.
        Job(std::string name, const engine::Mesh& mesh);
        // ToArrays; absent output lists (null) are skipped.
        Job(std::shared_ptr<const Model> model, std::shared_ptr<std::vector<Vector3>> verticesOut,
            std::shared_ptr<std::vector<Vector3>> normalsOut, std::shared_ptr<std::vector<Vector4>> tangentsOut,
            std::shared_ptr<std::vector<Vector2>> uvsOut, std::shared_ptr<std::vector<engine::Color32>> colorsOut,
            std::shared_ptr<std::vector<Model::PrimitiveList>> primitiveListsOut);
        // Cut.
        Job(std::shared_ptr<const Model> model, std::shared_ptr<Model> frontOut, std::shared_ptr<Model> backOut,
            const engine::Plane& plane, float onPlaneTorrelance, int cutFacePrimitiveListIndex,
            const Vector2& cutFaceUvCenter, float cutFaceUvScale);

        void Execute() override;

        JobType jobType() const { return jobType_; }
        // The source of ToArrays and Cut jobs; the result of a Create job once it is complete.
        std::shared_ptr<const Model> model() const { return model_; }

    private:
        JobType jobType_;
        std::string name_;
        std::vector<Vector3> vertices_, normals_;
        std::vector<Vector4> tangents_;
        std::vector<Vector2> uvs_;
        std::vector<engine::Color32> colors_;
        std::vector<Model::PrimitiveList> primitiveLists_;
        std::shared_ptr<const Model> model_;
        std::shared_ptr<std::vector<Vector3>> verticesOut_, normalsOut_;
        std::shared_ptr<std::vector<Vector4>> tangentsOut_;
        std::shared_ptr<std::vector<Vector2>> uvsOut_;
        std::shared_ptr<std::vector<engine::Color32>> colorsOut_;
        std::shared_ptr<std::vector<Model::PrimitiveList>> primitiveListsOut_;
        std::shared_ptr<Model> frontOut_, backOut_;
        engine::Plane plane_;
        float onPlaneTorrelance_ = 0;
        int cutFacePrimitiveListIndex_ = 0;
        Vector2 cutFaceUvCenter_;
        float cutFaceUvScale_ = 0;
    };

    explicit AsyncModelProcessor(int threadCount) : threadPool_(threadCount) {}
    void Dispose() { threadPool_.Dispose(); }

    // max(1, processorCount / 3): cuts share the device with the main thread and the renderer.
    static int WorkerCountFor(int processorCount) { return std::max(1, processorCount / 3); }

    std::shared_ptr<Job> CutModel(std::shared_ptr<const Model> model, std::shared_ptr<Model> frontOut,
                                  std::shared_ptr<Model> backOut, const engine::Plane& plane, float onPlaneTorrelance,
                                  int cutFacePrimitiveListIndex, const Vector2& cutFaceUvCenter, float cutFaceUvScale);
    std::shared_ptr<Job> CreateModel(std::string name, std::vector<Vector3> vertices, std::vector<Vector3> normals,
                                     std::vector<Vector4> tangents, std::vector<Vector2> uvs,
                                     std::vector<engine::Color32> colors,
                                     std::vector<Model::PrimitiveList> primitiveLists);
    void Add(std::shared_ptr<Job> job) { threadPool_.Add(std::move(job)); }

    // Diagnostic lines of the jobs ("AsyncModelProcessor CutModel", the Execute begin and end lines) go to
    // this hook; none is set by default and the lines are dropped. Set it before jobs run.
    using DiagnosticLog = void (*)(std::string_view line);
    static void SetDiagnosticLog(DiagnosticLog log) { diagnosticLog_.store(log); }
    static void WriteDiagnostic(std::string_view line) {
        if (DiagnosticLog log = diagnosticLog_.load()) log(line);
    }

private:
    ThreadPool threadPool_;
    static inline std::atomic<DiagnosticLog> diagnosticLog_{nullptr};
};

} // namespace Pelmo
