#pragma once
// What the processor's two editor rings hand their consumer, the open editor:
// the host's tempo for the editor's tempo record (timer ring, drained on the
// message thread), and the host's transport, its start and a reset for the
// display (render ring, drained on the editor's render thread). The processor
// queues functions that carry only values and call these; the editor
// implements them. Ownership: the editor; the rings never hold it.

class EditorRingReceiver
{
public:
    // Message thread: the host's tempo in beats per minute.
    virtual void takeHostTempo(double tempo) = 0;
    // Render thread: the host's position in quarter notes and its tempo.
    virtual void showHostTransport(double position, double tempo) = 0;
    // Render thread: the host's transport started (true) or stopped.
    virtual void hostPlayingChanged(bool playing) = 0;
    // Render thread: the processor was reset; so is the display.
    virtual void resetDisplay() = 0;

protected:
    ~EditorRingReceiver() = default;
};
