/*
 * Simulates particles on the CPU in steps. Each frame Update picks the scaled or unscaled delta
 * and passes it to Advance, which ages, moves and removes the live particles and then emits new
 * ones while playing. Timed emission and Emit both go through EmitOne, which enforces the particle
 * limit. ParticlePosition and BakeMesh only read the result, converting local positions with the
 * emitter's transform at the time of the call.
 */
#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {
constexpr float kGoldenAngle = 2.39996323f;  // radians: evenly spread, never repeating
}

void ParticleSystem::Play() {
    // Only a start from the stopped state resets the clock and the emission remainder. After Pause
    // both carry on, and calling Play while playing changes nothing.
    if (!playing_ && !paused_) {
        time_ = 0.0;
        emitCarry_ = 0.0;
    }
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // A negative maxParticles counts as 0. A refused particle does not advance emitted_, so the
    // ring pattern has no gap when emission resumes.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    // emitted_ is not reset by Stop or Clear, so a restarted system continues round the ring
    // instead of starting again at angle 0.
    const float angle = kGoldenAngle * static_cast<float>(emitted_++);
    const Vector3 local(shapeRadius * std::cos(angle), shapeRadius * std::sin(angle), 0.0f);
    Particle p;
    p.color = startColor;
    p.size = startSize;
    const Transform* t = transform();
    if (simulationSpace == ParticleSystemSimulationSpace::Local) {
        p.position = local;
        p.velocity = Vector3::forward() * startSpeed;
    } else {
        // Place and direction are fixed in world space at birth, so moving or turning the emitter
        // later does not affect this particle.
        p.position = t->TransformPoint(local);
        p.velocity = t->forward() * startSpeed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Advance(float seconds) {
    // The negated comparison also rejects NaN. A stopped system passes this test, so its remaining
    // particles keep flying until they expire.
    if (paused_ || !(seconds > 0.0f)) return;
    // Age and move the live ones; those past their lifetime die.
    for (Particle& p : particles_) {
        p.age += seconds;
        p.position += p.velocity * seconds;
    }
    // remove_if keeps the survivors in order, which keeps indices in emission order. startLifetime
    // is read now, not at birth, so changing it also affects particles already alive.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [&](const Particle& p) { return p.age >= startLifetime; }),
                     particles_.end());
    if (!playing_) return;
    double emitFor = seconds;
    const double before = time_;
    time_ += seconds;
    // The last step of a non-looping run emits only for the part inside duration. With duration 5,
    // time 4.75 and a step of 0.5, emitFor is 0.25, which at 10 per second adds 2.5 to the carry.
    if (!loop && time_ >= duration) {
        emitFor = std::max(0.0, static_cast<double>(duration) - before);
        playing_ = false;
    } else if (loop && duration > 0.0f) {
        time_ = std::fmod(time_, static_cast<double>(duration));
    }
    // The fraction left over is kept for later steps, so the rate does not depend on frame length.
    // At 10 per second and steps of 0.0625 the carry goes 0.625, then 1.25: one particle is
    // emitted and 0.25 remains.
    emitCarry_ += emitFor * std::max(0.0f, emissionRate);
    while (emitCarry_ >= 1.0) {
        // The carry is spent even when EmitOne refuses for lack of room, so no burst follows once
        // places free up. New particles start at age 0 and first move in the next step.
        emitCarry_ -= 1.0;
        EmitOne();
    }
}

Vector3 ParticleSystem::ParticlePosition(int index) const {
    // A bad index gives the zero vector, which is also a valid position, so callers should check
    // against particleCount.
    if (index < 0 || index >= particleCount()) return Vector3::zero();
    const Vector3& p = particles_[static_cast<std::size_t>(index)].position;
    return simulationSpace == ParticleSystemSimulationSpace::Local ? transform()->TransformPoint(p) : p;
}

int ParticleSystem::BakeMesh(Mesh& mesh, const Camera* camera) const {
    Vector3 right = Vector3::right(), up = Vector3::up();
    if (camera) {
        right = camera->transform()->right();
        up = camera->transform()->up();
    }
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;
    const int n = particleCount();
    vertices.reserve(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        const Vector3 c = ParticlePosition(i);
        // size is the full edge length of the quad, so each side lies half of it from the centre.
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {c - r - u, c - r + u, c + r + u, c + r - u});
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        colors.insert(colors.end(), {p.color, p.color, p.color, p.color});
        // Corners run bottom left, top left, top right, bottom right, and the two triangles share
        // the first and third. The second particle has base 4 and gives 4, 5, 6 and 4, 6, 7.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh.Clear(false);
    mesh.SetVertices(std::move(vertices));
    mesh.SetUVs(std::move(uv));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
    return n;
}

void ParticleSystem::OnEnable() {
    // This runs on every enable, not just the first. A paused system resumes, and one still
    // playing keeps its clock.
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    const TimeState& t = world()->time();
    Advance(static_cast<float>(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime()));
}

void ParticleSystem::Reflect(ClassBuilder<ParticleSystem>& c) {
    c.Doc("A deterministic particle emitter (state model): emission, lifetimes, simulation space, baking.");
    c.Field("duration", &ParticleSystem::duration);
    c.Field("loop", &ParticleSystem::loop);
    c.Field("playOnAwake", &ParticleSystem::playOnAwake);
    c.Field("startLifetime", &ParticleSystem::startLifetime);
    c.Field("startSpeed", &ParticleSystem::startSpeed);
    c.Field("startSize", &ParticleSystem::startSize);
    c.Field("startColor", &ParticleSystem::startColor);
    c.Field("emissionRate", &ParticleSystem::emissionRate).Doc("particles per second");
    c.Field("maxParticles", &ParticleSystem::maxParticles);
    c.Field("shapeRadius", &ParticleSystem::shapeRadius);
    c.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    c.Field("simulationSpace", &ParticleSystem::simulationSpace);
    c.Method("Play", &ParticleSystem::Play);
    c.Method("Pause", &ParticleSystem::Pause);
    // A member pointer does not carry default arguments, so the short forms of Stop and BakeMesh
    // need their own wrappers.
    c.Method(
        "Stop", +[](ParticleSystem& p) { p.Stop(); });
    c.Method("Stop", &ParticleSystem::Stop).Args({"clear"});
    c.Method("Clear", &ParticleSystem::Clear);
    c.Method("Emit", &ParticleSystem::Emit).Args({"count"});
    c.Property("isPlaying", &ParticleSystem::isPlaying);
    c.Property("isPaused", &ParticleSystem::isPaused);
    c.Property("isStopped", &ParticleSystem::isStopped);
    c.Property("particleCount", &ParticleSystem::particleCount);
    c.Property("time", &ParticleSystem::time);
    c.Method("IsAlive", &ParticleSystem::IsAlive);
    c.Method("ParticlePosition", &ParticleSystem::ParticlePosition).Args({"index"});
    c.Method(
         "BakeMesh", +[](const ParticleSystem& p, Mesh& mesh) { return p.BakeMesh(mesh); })
        .Args({"mesh"});
    c.Method(
         "BakeMesh", +[](const ParticleSystem& p, Mesh& mesh, const Camera* camera) { return p.BakeMesh(mesh, camera); })
        .Args({"mesh", "camera"});
}

}  // namespace tessary
