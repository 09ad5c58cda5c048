#include "engine/render/GlShaders.h"

namespace engine::GlShaders {

const char* const kVersion = "#version 330 core\nprecision highp float;\nprecision highp int;\n";
// ES fragment shaders have no default precision for shadow samplers, and plain samplers default to low
// precision, which would round the blur's sample table.
const char* const kVersionEs = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                               "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";

// Fog is worked out per vertex: the course's cells are small next to the fog's scale, and an exp per
// pixel is a measurable share of a software-rendered frame. So is the position in the shadow map: the
// light's projection is orthographic, so the interpolated map position is exact. The lit programs come in
// two builds, with SHADOWS defined for the pixels where a shadow can fall and without for the rest, and
// both must put every vertex on exactly the same pixel and depth. The course (COURSE defined) is lit per
// vertex: its cells are small and smoothly curved and it has no highlight, so the light is the same and
// each pixel only adds its paint; the fog is folded into the light.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPos;
uniform int uFogOn;
uniform float uFogDensity;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vFog;
#ifdef SHADOWS
uniform vec3 uCameraForward;
uniform mat4 uShadowMatrix0;
uniform float uShadowBias;
uniform float uCascadeFar0;
uniform vec4 uShadowRect0; // where each cascade's casters lie in the map: min x, min y, max x, max y
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
out vec3 vShadow0;     // the map position half a texel below and left of the pixel's: the filter's first tap
out vec4 vShadowRect0; // how far inside the rect of the cascade's casters, from each side
out vec2 vShadowFade;  // the fade before the shadow distance ends (from 1 up: none), the shadow's strength
#ifdef TWO_CASCADES
uniform mat4 uShadowMatrix1;
uniform float uCascadeFar1;
uniform vec4 uShadowRect1;
out vec3 vShadow1;
out vec4 vShadowRect1;
out float vCascade; // below 0 in the first cascade's slice of the view
#endif
#endif
#if defined(LIT) || defined(COURSE)
uniform vec4 uBaseColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
#endif
#ifdef LIT
uniform float uMetallic;
uniform vec3 uEmission;
uniform vec3 uRimColor;
out vec3 vView;          // from the surface towards the camera
out vec4 vBase;          // the material's colour × the vertex colour
out vec3 vSurface;       // metallic, the highlight's sharpness, the diffuse share
out vec4 vFogAdd;        // the fog's colour over the surface's with the emission seen through it; the fog's visibility
out vec3 vRimColor;
out vec3 vAmbientSky;    // the hemisphere ambient above and below
out vec3 vAmbientGround;
out vec3 vToLight;
out vec3 vLightColor;
#endif
#ifdef COURSE
uniform vec3 uWallColor;
uniform vec3 uLipColor;
uniform vec3 uLineColor;
uniform vec4 uPattern;        // lane spacing, dash length, band length, lip width (fraction of the half width)
uniform vec3 uPatternInverse; // 1 / the first three
#ifndef WALL_PAINT
out vec3 vLane; // across in lane spacings (+ 0.5), along in dash lengths, the lane line's half width in spacings
#endif
#ifndef FLOOR_PAINT
out vec3 vWall;   // along in band lengths, in from the lip band's edge and from the centre line (in half widths)
out vec3 vFogAdd; // the fog's colour over the surface's
#endif
#if defined(FLOOR_PAINT)
out vec3 vFloor; // the floor's colour lit (in the shadowed build by the ambient light only) and fogged
out vec3 vLine;  // what a lane line adds to it at full cover, lit the same way
#ifdef SHADOWS
out vec3 vFloorSun; // what the sun adds to each where no shadow falls
out vec3 vLineSun;
#endif
#elif defined(WALL_PAINT)
out vec3 vWallLit; // the wall's and the lip's colours lit (in the shadowed build by the ambient light only)
out vec3 vLipLit;
#ifdef SHADOWS
out vec3 vWallSun;
out vec3 vLipSun;
#endif
#else
out vec3 vBaseColor;
out vec3 vWallColor;
out vec3 vLineColor;
out vec3 vLipColor;
#ifdef SHADOWS
out vec3 vAmbientLight; // × the fog's visibility, as all the course's light
out vec3 vSunLight;
#else
out vec3 vLight;
#endif
#endif
#endif
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    vFog = uFogOn != 0 ? clamp(exp(-uFogDensity * length(uCameraPos - world.xyz)), 0.0, 1.0) : 1.0;
#ifdef SHADOWS
    // Pushed off the surface along its normal, against acne on faces turned from the light.
    vec4 offset = vec4(world.xyz + normalize(vNormal) * uShadowBias, 1.0);
    vec3 p0 = (uShadowMatrix0 * offset).xyz;
    vShadow0 = vec3(p0.xy - 0.5 * uShadowTexel, p0.z);
    vShadowRect0 = vec4(p0.xy - uShadowRect0.xy, uShadowRect0.zw - p0.xy);
    float viewZ = dot(world.xyz - uCameraPos, uCameraForward);
#ifdef TWO_CASCADES
    vec3 p1 = (uShadowMatrix1 * offset).xyz;
    vShadow1 = vec3(p1.xy - 0.5 * uShadowTexel, p1.z);
    vShadowRect1 = vec4(p1.xy - uShadowRect1.xy, uShadowRect1.zw - p1.xy);
    vCascade = viewZ - uCascadeFar0;
    float shadowEnd = uCascadeFar1;
#else
    float shadowEnd = uCascadeFar0;
#endif
    vShadowFade = vec2((shadowEnd - viewZ) / (0.15 * shadowEnd), uShadowStrength);
#endif
#ifdef LIT
    // The material's and the light's constants reach the pixels as varyings, as the course's paint does.
    vView = uCameraPos - world.xyz;
    vBase = uBaseColor * aColor;
    vSurface = vec3(uMetallic, mix(6.0, 32.0, uMetallic), 1.0 - 0.85 * uMetallic);
    vFogAdd = vec4(uFogColor * (1.0 - vFog) + uEmission * vFog, vFog);
    vRimColor = uRimColor;
    vAmbientSky = uAmbient;
    vAmbientGround = uAmbientGround;
    vToLight = -uLightDir;
    vLightColor = uLightColor;
#endif
#ifdef COURSE
    // The paint's colours and lengths are material constants: a software rasteriser pays more per pixel
    // for a uniform than for a varying, so they reach the pixels from here, lit where the paint is linear
    // in them. The distance from the centre line is linear over every triangle but those at the centre,
    // where nothing of the paint depends on it.
    vec3 n = normalize(vNormal);
    vec3 ambient = mix(uAmbientGround, uAmbient, n.y * 0.5 + 0.5) * vFog;
    vec3 sun = max(dot(n, -uLightDir), 0.0) * uLightColor * vFog;
    float side = abs(aColor.r - 0.5) * 2.0;
    vec3 fogAdd = uFogColor * (1.0 - vFog);
#ifndef WALL_PAINT
    vLane = vec3(aUv.x * uPatternInverse.x + 0.5, aUv.y * uPatternInverse.y, 0.08 * uPatternInverse.x);
#endif
#ifndef FLOOR_PAINT
    vWall = vec3(aUv.y * uPatternInverse.z, side - 1.0 + uPattern.w, side);
    vFogAdd = fogAdd;
#endif
#if defined(FLOOR_PAINT)
    vec3 line = 0.9 * (uLineColor - uBaseColor.rgb);
#ifdef SHADOWS
    vFloor = uBaseColor.rgb * ambient + fogAdd;
    vLine = line * ambient;
    vFloorSun = uBaseColor.rgb * sun;
    vLineSun = line * sun;
#else
    vFloor = uBaseColor.rgb * (ambient + sun) + fogAdd;
    vLine = line * (ambient + sun);
#endif
#elif defined(WALL_PAINT)
#ifdef SHADOWS
    vWallLit = uWallColor * ambient;
    vLipLit = uLipColor * ambient;
    vWallSun = uWallColor * sun;
    vLipSun = uLipColor * sun;
#else
    vWallLit = uWallColor * (ambient + sun);
    vLipLit = uLipColor * (ambient + sun);
#endif
#else
    vBaseColor = uBaseColor.rgb;
    vWallColor = uWallColor;
    vLineColor = uLineColor;
    vLipColor = uLipColor;
#ifdef SHADOWS
    vAmbientLight = ambient;
    vSunLight = sun;
#else
    vLight = ambient + sun;
#endif
#endif
#endif
    gl_Position = uViewProj * world;
}
)";

// What both lit programs share: the main light's shadow from four bilinear comparisons (a 3 × 3 texel tent),
// fading out before the shadow distance ends.
const char* const kLightingCommon = R"(
out vec4 fragColor;

#ifdef SHADOWS
in vec3 vShadow0;
in vec4 vShadowRect0;
in vec2 vShadowFade;
#ifdef TWO_CASCADES
in vec3 vShadow1;
in vec4 vShadowRect1;
in float vCascade;
#endif
uniform sampler2DShadow uShadowMap;

float ShadowFactor() {
#ifdef TWO_CASCADES
    bool firstCascade = vCascade < 0.0;
    vec3 p = firstCascade ? vShadow0 : vShadow1;
    vec4 inside = firstCascade ? vShadowRect0 : vShadowRect1;
#else
    vec3 p = vShadow0;
    vec4 inside = vShadowRect0;
#endif
    float lit = texture(uShadowMap, p) + textureOffset(uShadowMap, p, ivec2(1, 0)) +
                textureOffset(uShadowMap, p, ivec2(0, 1)) + textureOffset(uShadowMap, p, ivec2(1, 1));
    bool outside = p.z > 1.0 || any(lessThan(inside, vec4(0.0)));
    return outside ? 1.0 : mix(1.0, lit * 0.25, vShadowFade.y * clamp(vShadowFade.x, 0.0, 1.0));
}
#else
float ShadowFactor() { return 1.0; }
#endif
)";

// Hemisphere ambient (sky above, ground below) so that faces turned from the sun still show their shape.
const char* const kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vView;
in vec4 vBase;
in vec3 vSurface;
in vec4 vFogAdd;
in vec3 vRimColor;
in vec3 vAmbientSky;
in vec3 vAmbientGround;
in vec3 vToLight;
in vec3 vLightColor;
uniform sampler2D uBaseMap;

void main() {
#ifdef BASE_MAP
    vec4 base = vBase * texture(uBaseMap, vUv);
#else
    vec4 base = vBase;
#endif
    vec3 n = normalize(vNormal);
    vec3 l = vToLight;
    float ndl = max(dot(n, l), 0.0);
    float shadow = ndl > 0.0 ? ShadowFactor() : 1.0;
    vec3 v = normalize(vView);
    vec3 h = normalize(l + v);
    // (1 - k (1 - n.h))^4 follows pow(n.h, 4k) closely near the peak, for four multiplications.
    float t = max(1.0 - (1.0 - max(dot(n, h), 0.0)) * vSurface.y, 0.0);
    t *= t;
    float highlight = t * t * ndl;
    vec3 diffuse = base.rgb * vSurface.z;
    vec3 f0 = mix(vec3(0.04), base.rgb, vSurface.x);
    // A rim of light on edges turned from the camera lifts men and hazards off the road.
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim *= rim;
    vec3 ambient = mix(vAmbientGround, vAmbientSky, n.y * 0.5 + 0.5);
    vec3 color = ambient * (diffuse + f0 * 0.5) + (diffuse * ndl + f0 * highlight * 2.0) * vLightColor * shadow +
                 vRimColor * rim;
    fragColor = vec4(color * vFogAdd.w + vFogAdd.rgb, base.a);
}
)";

// The course: a matte surface painted from its texture coordinates (x metres across from the centre line,
// y metres along the route) and its vertex colour (red 0 at the left lip, 1 at the right lip). The floor
// carries dashed lane lines, the walls bands across the route that stream past at speed, the lips a band
// of their own. Lines are widened by their screen footprint so that they fade instead of shimmering. Built
// whole (the edge between floor and wall, and anything not split into parts), for the floor only
// (FLOOR_PAINT) and for the walls only (WALL_PAINT); each part's program paints its pixels as the whole one
// would.
const char* const kCourseFragment = R"(
#ifndef WALL_PAINT
in vec3 vLane;
#endif
#ifndef FLOOR_PAINT
in vec3 vWall;
in vec3 vFogAdd;
#endif
#if defined(FLOOR_PAINT)
in vec3 vFloor;
in vec3 vLine;
#ifdef SHADOWS
in vec3 vFloorSun;
in vec3 vLineSun;
#endif
#elif defined(WALL_PAINT)
in vec3 vWallLit;
in vec3 vLipLit;
#ifdef SHADOWS
in vec3 vWallSun;
in vec3 vLipSun;
#endif
#else
in vec3 vBaseColor;
in vec3 vWallColor;
in vec3 vLineColor;
in vec3 vLipColor;
#ifdef SHADOWS
in vec3 vAmbientLight;
in vec3 vSunLight;
#else
in vec3 vLight;
#endif
#endif

// 1 inside a line of the given half width, 0 outside, over a ramp of the pixel's footprint each side.
float Line(float d, float halfWidth, float footprint) {
    return clamp((halfWidth - d) / max(footprint, 1e-6) * 0.5 + 0.5, 0.0, 1.0);
}

#ifndef WALL_PAINT
// Dashed lane lines along the floor, the centre line among them.
float Lane() { return Line(abs(fract(vLane.x) - 0.5), vLane.z, fwidth(vLane.x)) * step(0.45, fract(vLane.y)); }
#endif

#ifndef FLOOR_PAINT
// Bands across the walls, alternately lighter and darker: 1 on a light band, 0 on a dark one.
float Band() { return 1.0 - Line(abs(fract(vWall.x) - 0.5) * 2.0, 0.5, fwidth(vWall.x)); }

float Lip() { return 1.0 - Line(vWall.y, 0.0, fwidth(vWall.y)); }
#endif

void main() {
#if defined(FLOOR_PAINT)
    float lane = Lane();
#ifdef SHADOWS
    float lit = ShadowFactor();
    fragColor = vec4(vFloor + lit * vFloorSun + lane * (vLine + lit * vLineSun), 1.0);
#else
    fragColor = vec4(vFloor + lane * vLine, 1.0);
#endif
#elif defined(WALL_PAINT)
    float lip = Lip();
    float wall = (1.0 - lip) * (1.0 - 0.12 * Band());
#ifdef SHADOWS
    float lit = ShadowFactor();
    fragColor = vec4(vFogAdd + wall * (vWallLit + lit * vWallSun) + lip * (vLipLit + lit * vLipSun), 1.0);
#else
    fragColor = vec4(vFogAdd + wall * vWallLit + lip * vLipLit, 1.0);
#endif
#else
    float side = vWall.z;
    float wall = smoothstep(0.34, 0.38, side);
    float lane = Lane() * (1.0 - wall);
    // The floor's edge line where it turns into the wall.
    float edge = Line(abs(side - 0.36), 0.012, fwidth(side));
    vec3 albedo = mix(vBaseColor, vWallColor, wall) * (1.0 - 0.12 * Band() * wall);
    albedo = mix(albedo, vLineColor, 0.9 * max(lane, edge));
    albedo = mix(albedo, vLipColor, Lip());
#ifdef SHADOWS
    vec3 light = vAmbientLight + vSunLight * ShadowFactor();
#else
    vec3 light = vLight;
#endif
    fragColor = vec4(albedo * light + vFogAdd, 1.0);
#endif
}
)";

const char* const kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
out vec4 fragColor;
uniform vec4 uBaseColor;
uniform sampler2D uBaseMap;
uniform vec3 uFogColor;
void main() {
#ifdef BASE_MAP
    vec4 base = uBaseColor * texture(uBaseMap, vUv) * vColor;
#else
    vec4 base = uBaseColor * vColor;
#endif
    fragColor = vec4(mix(uFogColor, base.rgb, vFog), base.a);
}
)";

// The sky behind everything: drawn after the opaque objects at the far plane, so only pixels nothing
// covered are shaded, as a grid over the rows that can show sky, coloured at its corners: the gradient and
// the glow change slowly over the screen, and a pixel then only takes its colour. `uRays` turns a corner's
// position on the screen into its view direction. The gradient runs from the horizon colour (the fog's, so
// the far course melts into it) to the zenith, with a glow around the sun that fades out just below the
// horizon.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aGrid; // 0..1 across the grid
uniform vec4 uRect;                 // the grid's corners on the screen: min x, min y, max x, max y
uniform mat3 uRays;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uHorizonFade;
out vec3 vColor;
void main() {
    vec2 position = mix(uRect.xy, uRect.zw, aGrid);
    vec3 d = normalize(uRays * vec3(position, 1.0));
    float up = clamp(d.y, 0.0, 1.0);
    vec3 color = mix(uHorizon, uZenith, sqrt(up));
    float sun = max(dot(d, uSunDir), 0.0) * clamp(d.y / uHorizonFade + 1.0, 0.0, 1.0);
    sun *= sun;
    sun *= sun;
    sun *= sun;
    vColor = color + uSunColor * (sun * 0.35);
    gl_Position = vec4(position, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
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
