#pragma once
// The boarder's figure: eleven rigid mesh parts (the board with the feet, the legs, the torso in
// two and the arms) placed on a skeleton of 27 points and axes that the first fifteen pose
// parameters give. Every question (drawing, mass properties, offset, hands, silhouette) computes
// the skeleton afresh from the pose; nothing is cached and nothing allocates after loading.
//
// Visual-model tables name the figure with the extension "stk": its loader ignores the name and
// loads the eleven part files, each a mesh modelled in its part's frame (PartFrame), the limbs
// hanging along −y from their upper joint.
//
// The pose (ranges are the physics'): 0 board roll, 1 board yaw, 2 board pitch, 3..5 the board
// centre at (p3, −p4, p5), 6 upper-body twist, 7 and 8 the reach of arm L and R (0.65 straight;
// they must lie in 0 to 0.65, where the elbow's angle is defined), 9 and 10 their raise (0 along
// the shoulder line, π/2 along the spine), 11 and 12 their swing, 13 the spine's side lean, 14 its
// forward lean. 15 to 24 are stored for the boarder, not read.

#include <memory>

#include "world/Articulated.h"

class StickMan : public BoarderModel {
public:
    static constexpr unsigned PoseCount = 25;
    static constexpr int PartCount = 11;
    static constexpr float TotalMass = 81.5f;

    // Part indices, as the part files and the mass table list them.
    enum Part {
        Board,
        LowerLegL,
        LowerLegR,
        UpperLegL,
        UpperLegR,
        LowerTorso,
        UpperTorso,
        ForearmL,
        ForearmR,
        UpperArmL,
        UpperArmR,
    };
    static const char* const PartFiles[PartCount];

    // Skeleton entries; those marked as directions are unit axes, all others points.
    enum Joint {
        Pelvis,
        HipAxis,  // direction
        HipL,
        HipR,
        BoardAxis,    // direction
        BoardNormal,  // direction
        BoardCentre,
        HeelL,
        HeelR,
        ToeL,
        ToeR,
        KneeAxisL,  // direction
        KneeAxisR,  // direction
        KneeL,
        KneeR,
        Spine,  // direction
        Chest,
        ShoulderAxis,  // direction
        ShoulderL,
        ShoulderR,
        ElbowL,
        ElbowR,
        ArmAxisL,  // direction
        ArmAxisR,  // direction
        HandL,
        HandR,
        HeadTop,
        JointCount
    };
    struct Skeleton {
        vec3 at[JointCount];
    };

    // The initial pose and no parts (the loader adds them).
    StickMan();
    ~StickMan() override;

    void SetPose(unsigned index, float value) override;
    void GetMassProperties(vec3& offset, float& inverseMass, matrix33& inverseInertia) const override;
    void GetOffset(vec3& offset) const override;
    vec3 GetHandPosition(int hand) const override;
    void RenderShadow(bitmap32& image, const vec3& light, const vec3& up, bool boardLoose, float size) const override;
    // Draws the parts on their bones with the centre of mass at the model origin: each part with
    // the view's and GL's transform moved into its frame, both put back afterwards. With the
    // setting "FigureWireframe" green line strips of the skeleton and the board instead.
    void Render(View& view, int clipFlags) override;

    // The loader of the extension "stk": a figure in the initial pose with its eleven parts
    // loaded through Model::LoadGModel in index order; a part's error passes. The name is ignored.
    static GModel* Load(const char* fileName);

    // The skeleton of the pose (its first fifteen parameters).
    static void ComputeSkeleton(const float pose[PoseCount], Skeleton& skeleton);
    // The mass-weighted mean of the parts' centres.
    static vec3 CentreOfMass(const Skeleton& skeleton);
    // The frame a part's mesh is drawn in: its x and y axes (y along the bone, toward its upper
    // joint) and its origin, as given by the skeleton; z = x × y. Nothing is normalised further.
    static matrix PartFrame(const Skeleton& skeleton, Part part);

    float pose[PoseCount];
    std::unique_ptr<GModel> parts[PartCount];  // null until loaded
};
