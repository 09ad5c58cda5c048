#!/usr/bin/env python3
"""Writes the character templates that are built from data rather than by hand.

The lamp runner and the skater share the walking man's body (content/Men/ManDefault.json): the same ten
limbs, masses and joints, with their own controller, look, blades, and the lamp or the wheels. The ball's
shell is a once-subdivided icosahedron: 42 vertex bodies and 80 triangles.

Run from the repository root: python3 tools/men/make_men.py (rewrites content/Men/*.json).
"""
import copy
import json
import math
import os

MEN = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Men")


def load_body():
    with open(os.path.join(MEN, "ManDefault.json")) as f:
        return json.load(f)


def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node["children"] if c["name"] == name)
    return node


def set_materials(node, material):
    """Every limb mesh below `node` wears `material`."""
    for c in node.get("components", []):
        if c["type"] == "MeshRenderer":
            c["materials"] = [material]
    for child in node.get("children", []):
        set_materials(child, material)


def blade(name, position, size):
    """A thin steel fin; its edge runs along its up axis."""
    return {
        "name": name,
        "position": position,
        "components": [
            {"type": "Blade"},
            {"type": "MeshFilter", "mesh": "Primitives/Cube"},
            {"type": "MeshRenderer", "materials": ["Men/Materials/Blade"]},
            {"type": "BoxCollider", "size": [1, 1, 1],
             "material": {"dynamicFriction": 0.3, "staticFriction": 0.3, "bounciness": 0}},
        ],
        "scale": size,
    }


def limb_refs():
    return {
        "hips": "Hips", "head": "Hips/Head", "thighL": "Hips/Thigh.L", "thighR": "Hips/Thigh.R",
        "lowerLegL": "Hips/Thigh.L/LowerLeg.L", "lowerLegR": "Hips/Thigh.R/LowerLeg.R",
        "upperArmL": "Hips/UpperArm.L", "upperArmR": "Hips/UpperArm.R",
        "forearmL": "Hips/UpperArm.L/Forearm.L", "forearmR": "Hips/UpperArm.R/Forearm.R",
        "footL": "Hips/Thigh.L/LowerLeg.L/Foot.L", "footR": "Hips/Thigh.R/LowerLeg.R/Foot.R",
    }


def pid(kp, ki, kd):
    return {"kp": kp, "ki": ki, "kd": kd}


def arm_blades(root, length, reach=0.3):
    """Fins along the outside of the forearms, reaching `reach` out sideways: they meet a runner alongside."""
    for side, x in (("L", -1), ("R", 1)):
        forearm = find(root, "Hips/UpperArm.%s/Forearm.%s" % (side, side))
        forearm["children"].append(
            blade("Blade.%s" % side, [(0.045 + reach / 2) * x, -0.04, 0], [reach, length, 0.015]))


def ctrl11():
    t = load_body()
    t["name"] = "ManDefaultCtrl11"
    hips = t["children"][0]
    set_materials(hips, "Men/Materials/LampSuit")
    arm_blades(t, 0.34)
    head = find(t, "Hips/Head")
    head["children"].append({
        "name": "LampMount", "position": [0, 0.13, 0],
        "children": [{
            "name": "Lamp", "position": [0, 0, 0], "scale": [0.14, 0, 0.14],
            "components": [{"type": "MeshFilter", "mesh": "Primitives/Sphere"},
                           {"type": "MeshRenderer", "materials": ["Men/Materials/Lamp"]}],
        }],
    })
    settings = {
        "hipsPid": pid(1000, 0, 100), "thighPid": pid(3000, 6000, 100), "shinPid": pid(3000, 6000, 100),
        "headPid": pid(20, 0, 2), "forearmPid": pid(60, 0, 8),
        "effortDistance": 0.1, "inputSensitivityX": 30, "inputSensitivityY": 20,
        "baseTiltXAngle": 12, "tiltXAngleMin": 4, "tiltXAngleMax": 15, "tangentTiltControl": False,
        "effectiveLegLengthRatio": 0.9, "maxLegLengthRatio": 0.95, "minLegLengthRatio": 0.5,
        "landFactorDecay": 8, "relaxSpeed": 2, "tenseSpeed": 2, "liftRatio": 0.5, "landFactorThreshold": 0.999,
        "forearmOffset": [0.3, 0.05, 0.25], "forearmOffsetYDrag": [0.3, 0.15, 0.3],
        "footGoalUpdateSpeed": 32, "pivotSwitchThreshold": 0.15, "kick": 10, "liftZOffset": 0.1,
        "maxDyInStride": 0.1, "maxDyInStrideTimeFactor": 0, "backMovePrevention": 0, "lampFullScale": 0.2,
    }
    comp = {"type": "ManDefaultCtrl11", "settings": settings}
    comp.update(limb_refs())
    comp.update({"lampRenderer": "Hips/Head/LampMount/Lamp", "lampColor": [0.25, 0.18, 0.02, 1],
                 "lampMaxColor": [1.0, 0.85, 0.3, 1]})
    t["components"] = [comp]
    return t


def tyre(side, x):
    """A wheel at the foot of a lower leg; its up axis (the axle) points outwards."""
    return {
        "name": "Tyre." + side,
        "position": [0, -0.225, 0],
        "euler": [0, 0, -90 * x],
        "components": [
            {"type": "Tyre", "division": 16, "thickness": 0.07, "radius": 0.12, "angularDrag": 1, "mass": 4,
             "friction": 60, "rotationRoot": "Spin", "collider": "", "debugMeshFilter": "Spin",
             "debugRenderer": "Spin"},
            {"type": "MeshCollider", "convex": True,
             "material": {"dynamicFriction": 0.4, "staticFriction": 0.4, "bounciness": 0}},
        ],
        "children": [{
            "name": "Spin",
            "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["Men/Materials/Tyre"]}],
            "children": [{
                "name": "Hub", "scale": [0.2, 0.08, 0.04],
                "components": [{"type": "MeshFilter", "mesh": "Primitives/Cube"},
                               {"type": "MeshRenderer", "materials": ["Men/Materials/TyreHub"]}],
            }],
        }],
    }


def ctrl25():
    t = load_body()
    t["name"] = "ManDefaultCtrl25"
    hips = t["children"][0]
    hips["position"][1] += 0.12  # the wheels lift him by their radius
    set_materials(hips, "Men/Materials/SkaterSuit")
    arm_blades(t, 0.4)
    refs = limb_refs()
    for side, x in (("L", -1), ("R", 1)):
        leg = find(t, "Hips/Thigh.%s/LowerLeg.%s" % (side, side))
        wheel = tyre(side, x)
        path = refs["lowerLeg" + side] + "/Tyre." + side
        c = wheel["components"][0]
        c["rotationRoot"] = path + "/Spin"
        c["collider"] = path
        c["debugMeshFilter"] = path + "/Spin"
        c["debugRenderer"] = path + "/Spin"
        leg["children"].append(wheel)
        foot = next(ch for ch in leg["children"] if ch["name"] == "Foot." + side)
        foot["position"] = [0, -0.225 - 0.12, 0]  # the sole is the bottom of the wheel
        part = next(c for c in leg["components"] if c["type"] == "ManPart")
        part["footCollider"] = path
    settings = {
        "hipsPid": pid(1000, 80, 100), "thighPid": pid(2000, 0, 5), "shinPid": pid(2000, 0, 5),
        "headPid": pid(20, 0, 2), "forearmPid": pid(60, 0, 8),
        "effortDistance": 0.1, "inputSensitivityX": 60, "inputSensitivityY": 25,
        "baseTiltXAngle": 24, "tiltXAngleMin": 14, "tiltXAngleMax": 45,
        "effectiveLegLengthRatio": 0.9, "maxLegLengthRatio": 0.95, "minLegLengthRatio": 0.4,
        "landFactorDecay": 8, "relaxSpeed": 2, "tenseSpeed": 2, "liftRatio": 0.5, "landFactorThreshold": 0.999,
        "forearmOffset": [0.3, 0.0, 0.2], "forearmOffsetYDrag": [0.3, 0.2, 0.3],
        "sitOnRelease": False, "kneeAsAncle": False, "tiltZSmoothing": 10, "kick": 128, "downhillAdjust": False,
        "suspension": 1, "suspensionVelocityDecay": 0.5, "suspensionVelocityFactor": -1024,
        "pivotScoreVelocityFactor": 1, "liftZ": 0.1, "emergencyHipsAngle": 165, "timeRaiseFactor": 0.1,
        "tiltZAxisBlend": 0.75, "landAngleBlend": 0, "switchScoreThreshold": 0, "footCenterEstimation": False,
        "justDownYOffset": 0, "justDownPidBoost": 0.5, "justDownFactorDecay": 4, "tyreAccel": 40,
    }
    comp = {"type": "ManDefaultCtrl25", "settings": settings}
    comp.update(refs)
    comp.update({"tyreL": refs["lowerLegL"] + "/Tyre.L", "tyreR": refs["lowerLegR"] + "/Tyre.R"})
    t["components"] = [comp]
    return t


def icosphere():
    """Vertices on the unit sphere and triangles (clockwise seen from outside) of a once-split icosahedron."""
    p = (1 + math.sqrt(5)) / 2
    verts = [(-1, p, 0), (1, p, 0), (-1, -p, 0), (1, -p, 0), (0, -1, p), (0, 1, p), (0, -1, -p), (0, 1, -p),
             (p, 0, -1), (p, 0, 1), (-p, 0, -1), (-p, 0, 1)]
    verts = [tuple(c / math.sqrt(sum(x * x for x in v)) for c in v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    mids = {}

    def mid(a, b):
        key = (min(a, b), max(a, b))
        if key not in mids:
            m = [(verts[a][i] + verts[b][i]) / 2 for i in range(3)]
            n = math.sqrt(sum(x * x for x in m))
            verts.append(tuple(x / n for x in m))
            mids[key] = len(verts) - 1
        return mids[key]

    split = []
    for a, b, c in faces:
        ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
        split += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    # Wind clockwise seen from outside (the engine's front faces).
    out = []
    for a, b, c in split:
        va, vb, vc = verts[a], verts[b], verts[c]
        e1 = [vb[i] - va[i] for i in range(3)]
        e2 = [vc[i] - va[i] for i in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        outward = sum(n[i] * va[i] for i in range(3)) > 0
        out.append((a, c, b) if outward else (a, b, c))
    return verts, out


def quat_from_x(d):
    """The rotation taking +x to the unit direction d, as [x, y, z, w]."""
    x = (1.0, 0.0, 0.0)
    dot = sum(x[i] * d[i] for i in range(3))
    if dot < -0.999999:
        return [0.0, 1.0, 0.0, 0.0]
    axis = (x[1] * d[2] - x[2] * d[1], x[2] * d[0] - x[0] * d[2], x[0] * d[1] - x[1] * d[0])
    q = [axis[0], axis[1], axis[2], 1 + dot]
    n = math.sqrt(sum(c * c for c in q))
    return [round(c / n, 6) for c in q]


def polygon42():
    verts, faces = icosphere()
    radius = 0.5
    children = [{
        "name": "Shell",
        "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["Men/Materials/Ball"]}],
    }]
    refs = []
    for i, v in enumerate(verts):
        name = "V%02d" % i
        pos = [round(c * radius, 6) for c in v]
        rot = quat_from_x(v)
        children.append({
            "name": name,
            "position": pos,
            "components": [
                {"type": "ArticulationBody", "jointType": 1, "mass": 0.2, "inertiaTensor": [0.001, 0.001, 0.001],
                 "anchorPosition": [0, 0, 0], "anchorRotation": rot, "parentAnchorPosition": pos,
                 "parentAnchorRotation": rot, "jointFriction": 0,
                 "xDrive": {"lowerLimit": -0.22, "upperLimit": 0.12, "stiffness": 900, "damping": 12}},
                {"type": "ManPart", "body": "Center/" + name, "horizontalDivision": 3, "roundingDivision": 1},
                {"type": "SphereCollider", "radius": 0.07,
                 "material": {"dynamicFriction": 1.0, "staticFriction": 1.0, "bounciness": 0}},
            ],
        })
        refs.append("Center/" + name)
    indices = [i for f in faces for i in f]
    comp = {"type": "ManPolygon42", "center": "Center", "vertices": refs, "indices": indices,
            "meshFilter": "Center/Shell", "uRange": [0, 1], "vRange": [0, 1], "inputSensitivityX": 160,
            "inputSensitivityY": 160, "baseDeltaUp": 0.25, "volumeKeeping": 60, "inertiaResistance": 0.2,
            "viewCenterOffsetY": 0.333}
    return {
        "name": "ManPolygon42",
        "components": [comp],
        "children": [{
            "name": "Center",
            "position": [0, 0.6, 0],
            "components": [
                {"type": "ArticulationBody", "mass": 4, "inertiaTensor": [0.1, 0.1, 0.1], "linearDamping": 0.02,
                 "angularDamping": 0.02, "selfCollision": False},
                {"type": "ManPart", "body": "Center", "horizontalDivision": 3, "roundingDivision": 1},
                {"type": "SphereCollider", "radius": 0.28,
                 "material": {"dynamicFriction": 0.8, "staticFriction": 0.8, "bounciness": 0}},
            ],
            "children": children,
        }],
    }


def write(name, template):
    with open(os.path.join(MEN, name + ".json"), "w") as f:
        json.dump(template, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("ManDefaultCtrl11", ctrl11())
    write("ManDefaultCtrl25", ctrl25())
    write("ManPolygon42", polygon42())
