// Widgets of the sample.
class Widget {
public:
    void draw();
    int size() const;
};

class Gadget : public Widget {
public:
    void blink();
};

int helper(int x);
