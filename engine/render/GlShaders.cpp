#include "engine/render/GlShaders.h"

namespace engine::GlShaders {

const char* const kVersion = "#version 330 core\nprecision highp float;\nprecision highp int;\n";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uBaseColor;
uniform sampler2D uBaseMap;
uniform float uMetallic;
uniform vec3 uEmission;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uShadowCascades;
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
uniform float uCascadeFar0;
uniform float uCascadeFar1;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;

float ShadowFactor(vec3 n) {
    if (uShadowCascades == 0) return 1.0;
    float viewZ = dot(vWorld - uCameraPos, uCameraForward);
    vec4 p;
    if (viewZ < uCascadeFar0) p = uShadowMatrix0 * vec4(vWorld + n * uShadowBias, 1.0);
    else if (uShadowCascades > 1 && viewZ < uCascadeFar1) p = uShadowMatrix1 * vec4(vWorld + n * uShadowBias, 1.0);
    else return 1.0;
    if (p.z > 1.0) return 1.0;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i % 2) - 0.5, float(i / 2) - 0.5) * uShadowTexel;
        lit += texture(uShadowMap, vec3(p.xy + o, p.z - 0.0005));
    }
    return mix(1.0, lit * 0.25, uShadowStrength);
}

void main() {
    vec4 base = uBaseColor * texture(uBaseMap, vUv) * vColor;
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = ndl > 0.0 ? ShadowFactor(n) : 1.0;
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(l + v);
    float shininess = mix(24.0, 128.0, uMetallic);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * ndl;
    vec3 diffuse = base.rgb * (1.0 - 0.85 * uMetallic);
    vec3 f0 = mix(vec3(0.04), base.rgb, uMetallic);
    vec3 color = uAmbient * (diffuse + f0 * 0.5) + (diffuse * ndl + f0 * highlight * 2.0) * uLightColor * shadow + uEmission;
    if (uFogOn != 0) {
        float visibility = exp(-uFogDensity * length(uCameraPos - vWorld));
        color = mix(uFogColor, color, clamp(visibility, 0.0, 1.0));
    }
    fragColor = vec4(color, base.a);
}
)";

const char* const kUnlitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uBaseColor;
uniform sampler2D uBaseMap;
uniform vec3 uCameraPos;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    vec4 base = uBaseColor * texture(uBaseMap, vUv) * vColor;
    vec3 color = base.rgb;
    if (uFogOn != 0) {
        float visibility = exp(-uFogDensity * length(uCameraPos - vWorld));
        color = mix(uFogColor, color, clamp(visibility, 0.0, 1.0));
    }
    fragColor = vec4(color, base.a);
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
uniform vec2 uTargetSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
void main() { fragColor = texture(uMainTex, vUv) * vColor; }
)";

// Each sample holds (offset x, offset y, weight, unused); unused samples weigh 0, so the loop has a fixed
// length the compiler can unroll. They sit in a uniform block, so a tap costs one
// texture fetch, not two; the grabbed picture has no mipmaps, so level 0 is read without working out a level
// for every tap.
const char* const kBlurFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
layout(std140) uniform BlurSamples { vec4 uSampleData[256]; };
uniform vec4 uColorOffset;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 256; ++i) {
        vec4 s = uSampleData[i];
        sum += textureLod(uMainTex, vUv + s.xy, 0.0) * s.z;
    }
    fragColor = clamp(sum + uColorOffset, 0.0, 1.0) * vColor;
}
)";

} // namespace engine::GlShaders
