#include "framework/spline/CubicSpline3d.h"

#include "framework/spline/SplineUtility.h"

using engine::Vector3;

bool CubicSpline3d::StartPieces(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes,
                                std::vector<Vector3>& K, std::vector<float>& t) {
    SplineUtility::FilterKeys(srcPoints, srcTimes, K, t);
    intervals.clear();
    if (K.size() == 1) intervals.emplace_back(K[0], 0.0f);
    return K.size() >= 2;
}

void CubicSpline3d::Evaluate(std::vector<Vector3>& output, float stepT) const {
    SplineUtility::Evaluate(intervals, output, stepT);
}

Vector3 CubicSpline3d::Evaluate(float t) const { return SplineUtility::Evaluate(intervals, t); }

Vector3 CubicSpline3d::EvaluateDerivative(float t) const { return SplineUtility::EvaluateDerivative(intervals, t); }

void CubicSpline3d::Dump() const { SplineUtility::Dump(intervals); }

Vector3 CubicSpline3d::FindNearest(float& t, const Vector3& point, int iteration) const {
    return SplineUtility::FindNearest(t, intervals, point, iteration);
}

Vector3 CubicSpline3d::CalcDerivativeField(const Vector3& point, float centerT, int iteration) const {
    return SplineUtility::CalcDerivativeField(intervals, centerT, point, iteration);
}
