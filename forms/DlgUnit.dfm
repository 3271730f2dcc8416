object DlgUnit: TDlgUnit
  object DlgWin: TVxRGBPanel
    Visible = False
    KeyControl = True
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object DlgFrame: TVxRGBPanel
    Parent = DlgWin
    SizeX = 528
    SizeY = 185
    OffsetX = 250
    OffsetY = 200
    Text = 'DlgBase.png'
  end
  object DlgMes: TVxRGBPanel
    Parent = DlgFrame
    MouseControl = False
    AutoSize = False
    SizeX = 512
    SizeY = 96
    OffsetX = 8
    OffsetY = 8
  end
  object DlgYes: TVxRGBProgram
    Parent = DlgFrame
    SizeX = 160
    SizeY = 48
    OffsetX = 120
    OffsetY = 104
    Text = 'DlgBtnYes'
    GroupIndex = 0
  end
  object DlgNo: TVxRGBProgram
    Parent = DlgFrame
    SizeX = 160
    SizeY = 48
    OffsetX = 300
    OffsetY = 104
    Text = 'DlgBtnNo'
    GroupIndex = 0
  end
end
