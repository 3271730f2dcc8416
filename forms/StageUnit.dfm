object StageUnit: TStageUnit
  object StagePanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object BGPanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object BGPanel2: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object WeatherBack: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object BGMaskTop: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 60
    OffsetX = 0
    OffsetY = 0
  end
  object BGMaskBtm: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 60
    OffsetX = 0
    OffsetY = 580
  end
  object OutCharRight: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 640
    OffsetY = 240
  end
  object OutCharLeft: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 0
    OffsetY = 240
  end
  object OutCharCenter: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 320
    OffsetY = 240
  end
  object CharRight: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 640
    OffsetY = 240
  end
  object CharLeft: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 0
    OffsetY = 240
  end
  object CharCenter: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 320
    OffsetY = 240
  end
  object WeatherFront: TVxRGBPanel
    Parent = BGPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object WeatherBack2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object BGMaskTop2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 60
    OffsetX = 0
    OffsetY = 0
  end
  object BGMaskBtm2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 60
    OffsetX = 0
    OffsetY = 580
  end
  object CharRight2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 640
    OffsetY = 240
  end
  object CharLeft2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 0
    OffsetY = 240
  end
  object CharCenter2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 640
    SizeY = 480
    OffsetX = 320
    OffsetY = 240
  end
  object WeatherFront2: TVxRGBPanel
    Parent = BGPanel2
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
end
