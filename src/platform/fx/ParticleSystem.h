#pragma once
// ParticleSystem: a deterministic particle emitter, as a state model. While playing it emits
// emissionRate particles per second (up to maxParticles alive) for `duration` seconds, again and
// again when it loops; each particle starts on a ring of shapeRadius around the emitter (evenly
// spread by a fixed angle step), flies along the emitter's forward axis at startSpeed and lives
// startLifetime seconds. Time is the scaled frame time, or the unscaled one with useUnscaledTime.
//
// Simulation space: in Local space the particles ride with the emitter (positions are kept in its
// local space); in World (and Custom) space they stay where they were emitted when the emitter
// moves. BakeMesh writes the live particles as quads facing the camera (or facing -z without one)
// in world space.
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Camera;
class Mesh;

enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };

class ParticleSystem : public Behaviour {
    TESSARY_COMPONENT(ParticleSystem, Behaviour)

public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    float emissionRate = 10.0f;
    int maxParticles = 1000;
    float shapeRadius = 0.0f;
    bool useUnscaledTime = false;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;

    void Play();
    void Pause();
    // Stops emitting; live particles fade out unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now (still bounded by maxParticles).
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return static_cast<float>(time_); }
    // World position of live particle i (in emission order).
    Vector3 ParticlePosition(int index) const;

    // Four vertices and two triangles per live particle; returns the particle count.
    int BakeMesh(Mesh& mesh, const Camera* camera = nullptr) const;

    void Advance(float seconds);
    static void Reflect(ClassBuilder<ParticleSystem>& c);

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Particle {
        Vector3 position;  // local space in Local simulation, else world space
        Vector3 velocity;
        float age = 0.0f;
        Color color;
        float size = 1.0f;
    };
    void EmitOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    double emitCarry_ = 0.0;
    long long emitted_ = 0;
};

}  // namespace tessary
